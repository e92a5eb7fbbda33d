/*
 * The tests give a ServerListWorker a query lambda and a handler lambda and learn what happened
 * from variables those lambdas write. The first lets the main event loop run until the worker is
 * done, then compares the threads and the rows. The second destroys the worker while its query is
 * blocked and expects the query to have returned by then and the handler to stay uncalled.
 */
#include "FernQuill/Windows/ServerListWorker.h"

#include "PrintServerSim.h"
#include "PrintTo.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Rows = ServerListWorker::Rows;

constexpr int kWaitMs = 10'000;

TEST(ServerListWorkerTest, TheQueryRunsOnTheWorkerAndItsRowsReachTheMainThread)
{
    // Atomic because the query writes it on the worker thread and the test reads it on the main
    // one.
    std::atomic<bool> onWorker{false};
    std::optional<Rows> delivered;
    QThread* handlerThread = nullptr;
    ServerListWorker worker(
        [&] {
            onWorker = QThread::currentThread() != QCoreApplication::instance()->thread();
            return std::optional<Rows>(Rows{{u"A"_s, u"a"_s}});
        },
        [&](const std::optional<Rows>& rows) {
            delivered = rows;
            handlerThread = QThread::currentThread();
        });
    EXPECT_FALSE(worker.isDone()) << "handed over from the run loop, never inside the call";
    // qWaitFor processes main-thread events as it polls; a plain sleep here would leave the
    // handover undelivered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.isDone(); }, kWaitMs));
    EXPECT_TRUE(onWorker);
    EXPECT_EQ(handlerThread, QCoreApplication::instance()->thread());
    EXPECT_EQ(delivered, std::optional<Rows>(Rows{{u"A"_s, u"a"_s}}));
}

// A worker destroyed while its query waits ends the wait at once, and hands over nothing: a
// local event loop of the thread, and the web-service client on a server that never answers.
TEST(ServerListWorkerTest, DestroyingTheWorkerEndsAWaitingQueryAndDropsItsRows)
{
    PrintServerSim sim;
    ASSERT_TRUE(sim.start()) << sim.errorString().toStdString();
    // The reply is held back 100 s against the client timeout of 30 s set below, so no answer can
    // end the wait.
    sim.setScenario(u"getJobFolderList.delay-ms"_s, QString::number(10 * kWaitMs));
    // Longer than every wait here: only the end of the worker ends the client's wait.
    struct Timeouts {
        Timeouts() { WebServiceClient::setTimeouts(3 * kWaitMs / 1000.0, 3 * kWaitMs / 1000.0); }
        // The timeouts are static, so they are put back for later tests, also when an ASSERT
        // leaves early.
        ~Timeouts() { WebServiceClient::setTimeouts(30.0, 120.0); }
    } timeouts;
    struct Case {
        const char* name;
        std::function<std::optional<Rows>()> wait;
        std::function<bool()> waiting;
    };
    const Case cases[] = {
        {"a local event loop",
         [] {
             QEventLoop loop;
             QTimer::singleShot(3 * kWaitMs, &loop, &QEventLoop::quit);
             loop.exec();
             return std::optional<Rows>(Rows{});
         },
         [] { return true; }},
        {"the web-service client", [&] { return WebServiceClient().getJobFolderList(sim.host()); },
         [&] { return sim.soapRequestCount() == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shared with the query, so the flag outlives whichever side finishes last.
        auto ended = std::make_shared<std::atomic<bool>>(false);
        bool handed = false;
        auto worker = std::make_unique<ServerListWorker>(
            [wait = c.wait, ended] {
                std::optional<Rows> rows = wait();
                *ended = true;
                return rows;
            },
            [&](const std::optional<Rows>&) { handed = true; });
        ASSERT_TRUE(QTest::qWaitFor(c.waiting, kWaitMs));
        // The event loop case reports waiting at once; this pause gives its thread time to enter
        // exec().
        QTest::qWait(50);
        EXPECT_FALSE(*ended);
        worker.reset();
        EXPECT_TRUE(*ended) << "the thread is over when the worker is";
        // Runs whatever may still be queued for the main thread; without it the handler could look
        // dropped merely for lack of events.
        QCoreApplication::processEvents();
        EXPECT_FALSE(handed);
    }
}

} // namespace
