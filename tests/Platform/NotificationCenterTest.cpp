/*
 * Exercises the delivery of notifications from a center to registered handlers, and a queue that
 * holds requests back until the event loop turns. A post runs the matching handlers before it
 * returns, so most tests register, post and then compare counters at once. Several tests remove or
 * destroy observers in the middle of a delivery, or from another thread than the posting one. The
 * queue tests share the process-wide default queue and default center, so they turn the loop until
 * their requests are posted and leave nothing waiting.
 */
#include "Platform/NotificationCenter.h"

#include "Platform/RunLoop.h"
#include "PrintTo.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace Platform;
using namespace Qt::StringLiterals;

namespace {

TEST(NotificationCenter, DeliversByNameAndObject)
{
    // Both hold 0 on purpose: the filter compares addresses, so a post from other must not pass
    // for one from sender.
    const int sender = 0;
    const int other = 0;
    struct Case {
        const char* what;
        QString observedName;
        const void* observedObject;
        QString postedName;
        const void* postedObject;
        bool delivered;
    };
    const Case cases[] = {
        {"same name, no object filter", u"Changed"_s, nullptr, u"Changed"_s, &sender, true},
        {"same name, posted without object", u"Changed"_s, nullptr, u"Changed"_s, nullptr, true},
        {"other name", u"Changed"_s, nullptr, u"Other"_s, nullptr, false},
        {"filter matches the object", u"Changed"_s, &sender, u"Changed"_s, &sender, true},
        {"filter, other object", u"Changed"_s, &sender, u"Changed"_s, &other, false},
        {"filter, posted without object", u"Changed"_s, &sender, u"Changed"_s, nullptr, false},
        {"empty name sees every name", QString(), nullptr, u"Anything"_s, nullptr, true},
        {"empty name still filters by object", QString(), &sender, u"Anything"_s, &other, false},
    };
    for (const Case& c : cases) {
        // A fresh center and observer per case keep an earlier registration from adding to calls.
        NotificationCenter center;
        NotificationObserver observer;
        int calls = 0;
        center.addObserver(
            observer, c.observedName, [&](const Notification&) { ++calls; }, c.observedObject);
        center.postNotificationName(c.postedName, c.postedObject);
        EXPECT_EQ(calls, c.delivered ? 1 : 0) << c.what;
    }
}

TEST(NotificationCenter, HandsOverNameObjectAndUserInfo)
{
    NotificationCenter center;
    NotificationObserver observer;
    const int sender = 0;
    Notification seen;
    // The handler copies the notification, so its parts can be compared after the post has
    // returned.
    center.addObserver(observer, u"Changed"_s, [&](const Notification& n) { seen = n; });
    center.postNotificationName(u"Changed"_s, &sender, PlistDict{{u"Paramater"_s, PlistValue(u"A4"_s)}});
    EXPECT_EQ(seen.name, u"Changed"_s);
    EXPECT_EQ(seen.object, &sender);
    EXPECT_EQ(seen.userInfo.value(u"Paramater"_s), PlistValue(u"A4"_s));
}

TEST(NotificationCenter, PostingWithoutObserversDoesNothing)
{
    // Two ways of having nobody to call: first the center has no registration at all, then it has
    // one, but under another name.
    NotificationCenter center;
    center.postNotificationName(u"Nobody"_s);
    NotificationObserver observer;
    center.addObserver(observer, u"Other"_s, [](const Notification&) { FAIL(); });
    center.postNotificationName(u"Nobody"_s);
}

TEST(NotificationCenter, RemovesByNameOrAll)
{
    NotificationCenter center;
    NotificationObserver observer;
    QStringList seen;
    center.addObserver(observer, u"A"_s, [&](const Notification& n) { seen << n.name; });
    center.addObserver(observer, u"B"_s, [&](const Notification& n) { seen << n.name; });
    // Removal by name takes away only the registration for A, so the first B still arrives.
    // Removal without a name takes the rest, so the second B is not recorded and seen holds a
    // single B.
    center.removeObserver(observer, u"A"_s);
    center.postNotificationName(u"A"_s);
    center.postNotificationName(u"B"_s);
    center.removeObserver(observer);
    center.postNotificationName(u"B"_s);
    EXPECT_EQ(seen, QStringList{u"B"_s});
}

// The second observer is in the snapshot of the running delivery; it must still not be called
// once the first observer's handler has removed it.
TEST(NotificationCenter, RegistrationRemovedDuringDeliveryIsNotCalled)
{
    NotificationCenter center;
    NotificationObserver first;
    NotificationObserver second;
    int secondCalls = 0;
    // first has to be registered before second: the test counts on delivery in the order of
    // registration. Were second called earlier, its handler would have run before the removal.
    center.addObserver(first, u"N"_s, [&](const Notification&) { center.removeObserver(second); });
    center.addObserver(second, u"N"_s, [&](const Notification&) { ++secondCalls; });
    center.postNotificationName(u"N"_s);
    EXPECT_EQ(secondCalls, 0);
}

TEST(NotificationCenter, ObserverDestroyedDuringDeliveryIsNotCalled)
{
    NotificationCenter center;
    NotificationObserver first;
    auto second = std::make_unique<NotificationObserver>();
    int secondCalls = 0;
    // The observer dies inside a delivery on the same thread. Its destructor therefore must not
    // wait for that delivery to finish, or it would wait for itself, and yet its handler must not
    // be called afterwards.
    center.addObserver(first, u"N"_s, [&](const Notification&) { second.reset(); });
    center.addObserver(*second, u"N"_s, [&](const Notification&) { ++secondCalls; });
    center.postNotificationName(u"N"_s);
    EXPECT_EQ(secondCalls, 0);
}

TEST(NotificationCenter, HandlerMayRemoveItselfAndAddOthers)
{
    NotificationCenter center;
    NotificationObserver self;
    NotificationObserver added;
    int selfCalls = 0;
    int addedCalls = 0;
    // In the first post self runs, leaves the center and registers added, which is not called yet:
    // the counts are 1 and 0. The second post finds only added, so they end at 1 and 1.
    center.addObserver(self, u"N"_s, [&](const Notification&) {
        ++selfCalls;
        center.removeObserver(self);
        center.addObserver(added, u"N"_s, [&](const Notification&) { ++addedCalls; });
    });
    center.postNotificationName(u"N"_s);
    EXPECT_EQ(addedCalls, 0) << "a registration added during a delivery is not in its snapshot";
    center.postNotificationName(u"N"_s);
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(addedCalls, 1);
}

TEST(NotificationCenter, DestroyedObserverLeavesEveryCenter)
{
    // One observer may be registered with several centers at once. Its destructor has to end the
    // registrations in both, as the handlers would otherwise be called for an object that is gone.
    NotificationCenter one;
    NotificationCenter two;
    int calls = 0;
    {
        NotificationObserver observer;
        one.addObserver(observer, u"N"_s, [&](const Notification&) { ++calls; });
        two.addObserver(observer, u"N"_s, [&](const Notification&) { ++calls; });
    }
    one.postNotificationName(u"N"_s);
    two.postNotificationName(u"N"_s);
    EXPECT_EQ(calls, 0);
}

TEST(NotificationCenter, ObserverMayOutliveItsCenter)
{
    // Declared outside the inner block, so that it is destroyed after the center it was registered
    // with.
    NotificationObserver observer;
    {
        NotificationCenter center;
        center.addObserver(observer, u"N"_s, [](const Notification&) {});
    }
    // The observer's destructor must not reach the destroyed center (ASan would report it).
}

// A handler running on a posting thread when the observer is destroyed must have returned
// before the destructor does, and must not start afterwards.
TEST(NotificationCenter, NoHandlerRunsAfterObserverDestructorReturned)
{
    NotificationCenter center;
    std::atomic<bool> destroyed{false};
    std::atomic<bool> ranAfterDestruction{false};
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    auto observer = std::make_unique<NotificationObserver>();
    // The yield between counting and looking at the flag widens the time in which the observer can
    // be destroyed while its handler is still running. A destructor that did not wait would then
    // let the handler find destroyed set.
    center.addObserver(*observer, u"N"_s, [&](const Notification&) {
        ++calls;
        std::this_thread::yield();
        if (destroyed)
            ranAfterDestruction = true;
    });
    std::thread poster([&] {
        while (!stop)
            center.postNotificationName(u"N"_s);
    });
    // Waits until 100 calls have been made, so that the poster is known to be busy delivering when
    // the observer is destroyed.
    while (calls < 100)
        std::this_thread::yield();
    observer.reset();
    // Set only once the destructor has returned, so a handler that sees it true has run too long
    // or started too late.
    destroyed = true;
    // These posts come from this thread while the poster still goes on, which gives a leftover
    // registration many chances to be called from either side.
    for (int i = 0; i < 1000; ++i)
        center.postNotificationName(u"N"_s);
    stop = true;
    poster.join();
    EXPECT_FALSE(ranAfterDestruction);
}

// Records the names of all notifications that reach the default center while a test runs. The
// observer is a member, so its registration ends with the fixture and does not carry over to the
// next test.
class NotificationQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty name matches every notification, so the order of posts across different names
        // can be compared.
        NotificationCenter::defaultCenter().addObserver(m_observer, QString(),
                                                        [this](const Notification& n) { m_posted << n.name; });
    }

    // Turns the event loop of the test's thread; this is where waiting requests are posted, unless
    // a modal session is open.
    static void idle() { QCoreApplication::processEvents(); }

    NotificationObserver m_observer;
    QStringList m_posted;
};

// The requests A, B, A leave two waiting. The second A joins the first and keeps its place, so A
// is posted before B.
TEST_F(NotificationQueueTest, CoalescesWaitingRequestsByName)
{
    auto& queue = NotificationQueue::defaultQueue();
    queue.enqueueWhenIdle({u"A"_s, nullptr, PlistDict{{u"n"_s, PlistValue(1)}}});
    queue.enqueueWhenIdle({u"B"_s});
    queue.enqueueWhenIdle({u"A"_s, nullptr, PlistDict{{u"n"_s, PlistValue(2)}}});
    EXPECT_EQ(queue.pendingCount(), 2);
    EXPECT_TRUE(m_posted.isEmpty()) << "nothing is posted before the loop is idle";
    idle();
    EXPECT_EQ(m_posted, (QStringList{u"A"_s, u"B"_s}));
    EXPECT_EQ(queue.pendingCount(), 0);

    queue.enqueueWhenIdle({u"A"_s});
    idle();
    EXPECT_EQ(m_posted, (QStringList{u"A"_s, u"B"_s, u"A"_s})) << "once posted, the name may wait again";
}

// Coalescing keeps the first request's user info and drops the later one's: n stays 1. A replaced
// request, or a second post of A, would leave 2 in seen.
TEST_F(NotificationQueueTest, FirstRequestOfANameWins)
{
    PlistDict seen;
    NotificationObserver observer;
    NotificationCenter::defaultCenter().addObserver(observer, u"A"_s,
                                                    [&](const Notification& n) { seen = n.userInfo; });
    NotificationQueue::defaultQueue().enqueueWhenIdle({u"A"_s, nullptr, PlistDict{{u"n"_s, PlistValue(1)}}});
    NotificationQueue::defaultQueue().enqueueWhenIdle({u"A"_s, nullptr, PlistDict{{u"n"_s, PlistValue(2)}}});
    idle();
    EXPECT_EQ(seen.value(u"n"_s), PlistValue(1));
}

// Sessions nest, and closing the inner one is not enough. The loop turns once with both open and
// once with only the outer one; the request stays in the queue both times and is posted at the
// first turn after both have ended.
TEST_F(NotificationQueueTest, HeldWhileAModalSessionRuns)
{
    {
        Modal::Session outer;
        NotificationQueue::defaultQueue().enqueueWhenIdle({u"A"_s});
        {
            Modal::Session inner;
            idle();
        }
        idle();
        EXPECT_TRUE(m_posted.isEmpty()) << "the outer session is still open";
        EXPECT_EQ(NotificationQueue::defaultQueue().pendingCount(), 1);
    }
    idle();
    EXPECT_EQ(m_posted, QStringList{u"A"_s});
}

TEST_F(NotificationQueueTest, AcceptsRequestsFromOtherThreads)
{
    std::thread worker([] { NotificationQueue::defaultQueue().enqueueWhenIdle({u"FromWorker"_s}); });
    // After the join the request is certainly in the queue, yet nothing is posted: enqueuing from
    // the worker does not run handlers there. They run when this thread's loop turns, which
    // matters because m_posted has no lock.
    worker.join();
    EXPECT_TRUE(m_posted.isEmpty());
    idle();
    EXPECT_EQ(m_posted, QStringList{u"FromWorker"_s});
}

} // namespace
