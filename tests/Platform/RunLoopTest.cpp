/*
 * Exercises delayed performs and modal sessions on a real Qt event loop. A test schedules
 * performs, pumps the loop through runDueEvents and reads a captured list or flag to see what ran
 * and in which order. A session lasts as long as its Modal::Session object, so it ends when a
 * scope is left or a unique_ptr is reset. The lambdas hold references to locals, so no perform may
 * stay pending past the end of its test.
 */
#include "Platform/RunLoop.h"

#include "PrintTo.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using namespace Platform;
using namespace Qt::StringLiterals;

namespace {

// Runs the event loop until every perform of zero delay has fallen due; no wall-clock waits.
void runDueEvents()
{
    // Handling one event can post or arm another, so a single pass might stop short. Without
    // WaitForMoreEvents a pass returns when nothing is pending instead of blocking.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

TEST(RunLoop, RunsPerformsFromTheLoopInOrder)
{
    QStringList ran;
    RunLoop::performAfterDelay([&] { ran << u"first"_s; }, 0);
    RunLoop::performAfterDelay([&] { ran << u"second"_s; }, 0);
    EXPECT_TRUE(ran.isEmpty()) << "a perform never runs inside the call that schedules it";
    runDueEvents();
    EXPECT_EQ(ran, (QStringList{u"first"_s, u"second"_s}));
}

TEST(RunLoop, CancelledPerformsDoNotRun)
{
    QObject context;
    QObject otherContext;
    QStringList ran;
    const int cancelled = RunLoop::performAfterDelay([&] { ran << u"by id"_s; }, 0);
    RunLoop::performAfterDelay([&] { ran << u"context"_s; }, 0, &context);
    RunLoop::performAfterDelay([&] { ran << u"other context"_s; }, 0, &otherContext);
    RunLoop::cancelPerform(cancelled);
    RunLoop::cancelPerforms(&context);
    // Of the three performs, the first is dropped by its id and the second through its context.
    // The third shows that cancelling for one context spares another.
    runDueEvents();
    EXPECT_EQ(ran, QStringList{u"other context"_s});
}

TEST(RunLoop, NothingRunsOnceTheContextIsDestroyed)
{
    auto context = std::make_unique<QObject>();
    bool ran = false;
    RunLoop::performAfterDelay([&] { ran = true; }, 0, context.get());
    context.reset();
    runDueEvents();
    EXPECT_FALSE(ran);
}

TEST(RunLoop, LaterDelaysWaitForTheirTime)
{
    bool ran = false;
    const int id = RunLoop::performAfterDelay([&] { ran = true; }, 3600);
    runDueEvents();
    EXPECT_FALSE(ran);
    // Still pending here, and it refers to the local flag, so it has to go before the test
    // returns.
    RunLoop::cancelPerform(id);
}

TEST(RunLoop, PerformsAreHeldWhileModalSessionsRunAndKeepTheirOrder)
{
    QStringList ran;
    auto session = std::make_unique<Modal::Session>();
    EXPECT_TRUE(Modal::isModalSessionActive());
    RunLoop::performAfterDelay([&] { ran << u"a"_s; }, 0);
    RunLoop::performAfterDelay([&] { ran << u"b"_s; }, 0);
    {
        // Ending this inner session must not release the performs: the first pump runs with two
        // sessions open, the second with one.
        Modal::Session nested;
        runDueEvents();
    }
    runDueEvents();
    EXPECT_TRUE(ran.isEmpty()) << "the outer session is still open";
    session.reset();
    EXPECT_FALSE(Modal::isModalSessionActive());
    EXPECT_TRUE(ran.isEmpty()) << "held performs run from the loop, not inside the session's end";
    runDueEvents();
    EXPECT_EQ(ran, (QStringList{u"a"_s, u"b"_s}));
}

TEST(RunLoop, HeldPerformCanStillBeCancelled)
{
    bool ran = false;
    auto session = std::make_unique<Modal::Session>();
    const int id = RunLoop::performAfterDelay([&] { ran = true; }, 0);
    // Pumping first lets the perform fall due and be held, so the id has to work past the delay
    // itself.
    runDueEvents();
    RunLoop::cancelPerform(id);
    session.reset();
    runDueEvents();
    EXPECT_FALSE(ran);
}

// A held perform that opens a session of its own keeps the rest waiting until that one ends.
TEST(RunLoop, HeldPerformOpeningASessionHoldsTheRest)
{
    QStringList ran;
    bool restRanInside = false;
    auto session = std::make_unique<Modal::Session>();
    RunLoop::performAfterDelay(
        [&] {
            Modal::Session inner;
            ran << u"modal"_s;
            // Gives "after" its chance to run while the inner session is open; if it did, the list
            // would hold two entries here instead of one.
            runDueEvents();
            restRanInside = ran.size() > 1;
        },
        0);
    RunLoop::performAfterDelay([&] { ran << u"after"_s; }, 0);
    runDueEvents();
    session.reset();
    runDueEvents();
    EXPECT_FALSE(restRanInside);
    EXPECT_EQ(ran, (QStringList{u"modal"_s, u"after"_s}));
}

TEST(Modal, WhenNoModalSessionRunsAtOnceOrAfterTheLastSession)
{
    int calls = 0;
    Modal::whenNoModalSession([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    {
        Modal::Session session;
        Modal::whenNoModalSession([&] { ++calls; });
        EXPECT_EQ(calls, 1);
    }
    runDueEvents();
    EXPECT_EQ(calls, 2);
}

// A worker's loop has no modes: its performs run while the main thread is in a session, and a
// session on the worker holds nothing of the main thread.
TEST(RunLoop, WorkerPerformsAreNotHeldByTheMainSession)
{
    Modal::Session mainSession;
    QThread worker;
    bool ran = false;
    bool workerSawSession = true;
    // With no receiver object the lambda is called directly in the thread that emits started,
    // which is the worker, so the session and the perform below belong to that thread.
    QObject::connect(&worker, &QThread::started, [&] {
        Modal::Session workerSession;
        workerSawSession = Modal::isModalSessionActive();
        RunLoop::performAfterDelay(
            [&] {
                ran = true;
                QThread::currentThread()->quit();
            },
            0);
    });
    worker.start();
    // The worker's loop ends only through the quit in its perform, so a perform held by the main
    // session would leave this waiting forever. Joining also makes the captured locals ready to
    // read.
    ASSERT_TRUE(worker.wait(QDeadlineTimer(QDeadlineTimer::Forever)));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(workerSawSession);
}

} // namespace
