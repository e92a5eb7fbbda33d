#include "FernQuill/Windows/ServerListWorker.h"

#include "Platform/Log.h"

#include <QThread>

using namespace Qt::StringLiterals;

ServerListWorker::ServerListWorker(Query query, Handler onRows) : m_onRows(std::move(onRows)), m_channel(this, this)
{
    m_thread.reset(QThread::create(
        [query = std::move(query), channel = m_channel] { channel.send(&ServerListWorker::takeRows, query()); }));
    m_thread->start();
}

ServerListWorker::~ServerListWorker()
{
    stop();
    if (!m_thread->wait(kEndWaitMs)) {
        // Still inside a call that no event loop serves: it ends on its own; its rows reach no one.
        Platform::Log::line(u"###Server list: a query outlives its worker"_s);
        QObject::connect(m_thread.get(), &QThread::finished, m_thread.get(), &QObject::deleteLater);
        m_thread.release();
    }
}

void ServerListWorker::stop()
{
    m_channel.close();
    // Leaves the client's wait (a local event loop of the thread) without waiting for its limit.
    m_thread->quit();
}

void ServerListWorker::takeRows(std::optional<Rows> rows)
{
    m_done = true;
    if (m_onRows)
        m_onRows(rows);
}
