/*
 * Turns each accepted socket into a CgiConnection, all of them sharing this server's one store and
 * scenario, or closes it at once when the scenario says so.
 */
#include "CgiServer.h"

#include "CgiConnection.h"

#include <QTcpSocket>

using namespace Qt::StringLiterals;

CgiServer::CgiServer(const QString& storeDir, Scenario scenario, QObject* parent)
    : QObject(parent), m_store(storeDir), m_scenario(std::move(scenario))
{
    connect(&m_server, &QTcpServer::newConnection, this, &CgiServer::onNewConnection);
}

bool CgiServer::listen(const QHostAddress& address, quint16 port)
{
    // The folders come first: if they can't be made, no port is opened.
    return m_store.prepare() && m_server.listen(address, port);
}

void CgiServer::onNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is drained.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        m_scenario.reload(m_store.scenarioPath());
        if (m_scenario.intValue(QString(), u"close-on-accept"_s, 0) != 0) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromHost();
            continue;
        }
        new CgiConnection(socket, m_store, m_scenario, this);
    }
}
