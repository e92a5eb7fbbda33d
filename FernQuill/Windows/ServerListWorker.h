#pragma once

#include "Common/WebService/PrintService/WebServiceClient.h"
#include "Platform/TaskChannel.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class QThread;

// One server list asked on a worker thread of its own: the query runs there, as long as the web
// service client's time limits let it, and its rows go to the main thread through a task
// channel, where the handler runs from the run loop. Destroying the worker closes the channel,
// so the handler never runs after that, and ends the thread: the query's wait is left at once
// (no event loop starts on the thread any more) and the thread is waited for at most
// kEndWaitMs. Main thread.
class ServerListWorker : public QObject {
public:
    using Rows = WebServiceClient::Rows;
    // Runs on the worker thread: it must not touch the main thread's objects.
    using Query = std::function<std::optional<Rows>()>;
    using Handler = std::function<void(const std::optional<Rows>&)>;

    static constexpr unsigned long kEndWaitMs = 5'000;

    ServerListWorker(Query query, Handler onRows);
    ~ServerListWorker() override;
    ServerListWorker(const ServerListWorker&) = delete;
    ServerListWorker& operator=(const ServerListWorker&) = delete;

    // The rows have been handed over.
    bool isDone() const { return m_done; }
    // Closes the channel and has the query leave its wait, without waiting for the thread: the
    // queries of the print service run one at a time, so a host stops all its workers before it
    // waits for any (one waiting its turn ends only when the one ahead has).
    void stop();

private:
    void takeRows(std::optional<Rows> rows);

    Handler m_onRows;
    Platform::TaskChannel<ServerListWorker> m_channel;
    std::unique_ptr<QThread> m_thread;
    bool m_done = false;
};
