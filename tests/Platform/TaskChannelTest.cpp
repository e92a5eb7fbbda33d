#include "Platform/TaskChannel.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

using Platform::TaskChannel;

namespace {

class Recorder {
public:
    void note(int value) { values.push_back({value, QThread::currentThread()}); }
    struct Call {
        int value;
        QThread* thread;
    };
    std::vector<Call> values;
};

// A thread whose event loop receives the calls; ended and joined at the end of the test.
class ReceivingThread {
public:
    ReceivingThread()
    {
        m_thread.start();
        m_receiver.moveToThread(&m_thread);
    }
    ~ReceivingThread()
    {
        m_thread.quit();
        m_thread.wait();
    }
    QObject* receiver() { return &m_receiver; }
    QThread* thread() { return &m_thread; }
    // Waits until every call queued so far has run on the thread.
    void drain()
    {
        QMetaObject::invokeMethod(
            &m_receiver, [] {}, Qt::BlockingQueuedConnection);
    }

private:
    QThread m_thread;
    QObject m_receiver;
};

TEST(TaskChannelTest, CallsRunOnTheReceiversThreadInTheOrderSent)
{
    ReceivingThread worker;
    Recorder recorder;
    const TaskChannel<Recorder> channel(&recorder, worker.receiver());
    for (int i = 0; i < 100; ++i)
        channel.send(&Recorder::note, i);
    worker.drain();
    ASSERT_EQ(recorder.values.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(recorder.values[size_t(i)].value, i);
        EXPECT_EQ(recorder.values[size_t(i)].thread, worker.thread());
    }
}

TEST(TaskChannelTest, AClosedChannelDropsCallsAlsoThoseAlreadyQueued)
{
    Recorder recorder;
    QObject receiver;
    const TaskChannel<Recorder> channel(&recorder, &receiver);
    const TaskChannel<Recorder> copy = channel;
    channel.send(&Recorder::note, 1);
    copy.close();
    channel.send(&Recorder::note, 2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorder.values.empty());
    EXPECT_FALSE(channel.isOpen());
    EXPECT_FALSE(TaskChannel<Recorder>().isOpen());
    TaskChannel<Recorder>().send(&Recorder::note, 3); // an unopened channel sends nothing
}

TEST(TaskChannelTest, RunOnMainAndWaitRunsOnTheMainThreadBeforeReturning)
{
    std::atomic<bool> ranOnMain = false;
    std::atomic<bool> returned = false;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        Platform::runOnMainAndWait([&] { ranOnMain = QThread::currentThread() == qApp->thread(); });
        returned = true;
    }));
    worker->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return returned.load(); }, 10'000));
    worker->wait();
    EXPECT_TRUE(ranOnMain);

    bool ranHere = false;
    Platform::runOnMainAndWait([&] { ranHere = true; });
    EXPECT_TRUE(ranHere) << "on the main thread it runs at once";
}

} // namespace
