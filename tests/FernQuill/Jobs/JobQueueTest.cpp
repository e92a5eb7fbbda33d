// The job queue and a run without any window: which jobs a run's end drops, and when each end
// callback runs.
#include "FernQuill/Jobs/JobQueue.h"

#include "FernQuill/OptionRun.h"
#include "LogCapture.h"
#include "Platform/Alert.h"
#include "Platform/Bundle.h"
#include "PrintServerSim.h"
#include "PrintTo.h"
#include "SampleDocument.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// An upper limit for the waits on the queue. QTest::qWaitFor returns as soon as its condition
// holds, so the full time passes only in a failing test.
constexpr int kWaitMs = 30'000;

// Gives each test a print server simulator and a document folder of its own, while the queue is
// the process-wide instance.
class JobQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_sim.start()) << m_sim.errorString().toStdString();
    }
    void TearDown() override
    {
        // The simulator and the folder are members and go after this, so a job still being sent
        // would lose its server. The wait also keeps the event loop running, which the queue's
        // callbacks need.
        EXPECT_TRUE(QTest::qWaitFor([] { return !queue().isSending(); }, kWaitMs));
    }

    static JobQueue& queue() { return JobQueue::sharedInstance(); }

    QString document(const QString& name) { return writeSampleDocument(m_dir, name); }
    DestinationInfo destination() const
    {
        DestinationInfo info;
        // The zone carries the simulator's host and port, which is what directs the jobs to it.
        info.setNbpZone(m_sim.hostPort());
        info.setNbpObject(u"Sample"_s);
        return info;
    }
    void add(JobQueue::RunId run, const QString& name)
    {
        queue().addJobInfo(run, document(name), destination(), std::nullopt, false, false);
    }
    // The simulator logs one FQ_END for each job sent to its end, so this counts finished jobs.
    int sessionsEnded() const { return int(m_sim.commandLog().filter(u"FQ_END"_s).size()); }

    QTemporaryDir m_dir;
    PrintServerSim m_sim;
};

TEST_F(JobQueueTest, AnEmptyQueueKeepsNoEndCallback)
{
    int ends = 0;
    EXPECT_FALSE(queue().startJobs([&ends] { ++ends; }));
    // Runs the event loop for a moment, so that a callback wrongly kept for later would get its
    // chance to run.
    QTest::qWait(300);
    EXPECT_EQ(ends, 0);
}

TEST_F(JobQueueTest, EveryStartsCallbackRunsOnceWhenTheQueueHasEnded)
{
    const JobQueue::RunId first = JobQueue::newRunId();
    const JobQueue::RunId second = JobQueue::newRunId();
    // Slows down the first job so that the second start falls while it is still being sent.
    m_sim.setScenario(u"FQ_IMAGE.delay-ms"_s, u"300"_s);
    add(first, u"a.pdf"_s);
    int firstEnds = 0;
    int secondEnds = 0;
    ASSERT_TRUE(queue().startJobs([&] { ++firstEnds; }));
    add(second, u"b.pdf"_s);
    ASSERT_TRUE(queue().startJobs([&] { ++secondEnds; })) << "kept while the first job is sent";
    EXPECT_EQ(firstEnds + secondEnds, 0) << "never inside the start";
    // The sum would also reach 2 if one callback ran twice, which is why both are checked
    // separately below, after a further wait for late calls.
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstEnds + secondEnds == 2; }, kWaitMs));
    EXPECT_EQ(sessionsEnded(), 2);
    QTest::qWait(300);
    EXPECT_EQ(firstEnds, 1);
    EXPECT_EQ(secondEnds, 1);
}

TEST_F(JobQueueTest, DroppingARunsJobsLeavesTheOthersAndTheJobBeingSent)
{
    const JobQueue::RunId sending = JobQueue::newRunId();
    const JobQueue::RunId abandoned = JobQueue::newRunId();
    m_sim.setScenario(u"FQ_IMAGE.delay-ms"_s, u"500"_s);
    // The queue order is first, a, x, b, with the abandoned run owning the job at the head and one
    // in the middle.
    add(abandoned, u"first.pdf"_s);
    add(sending, u"a.pdf"_s);
    add(abandoned, u"x.pdf"_s);
    add(sending, u"b.pdf"_s);
    int ends = 0;
    ASSERT_TRUE(queue().startJobs([&ends] { ++ends; }));
    // Waits until first.pdf has reached the server. Dropped any earlier, it might still count as
    // waiting and go as well.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_sim.commandLog().filter(u"FQ_IMAGE"_s).size() == 1; }, kWaitMs));
    // Takes out x.pdf alone, which leaves three of the four jobs to be sent.
    queue().dropJobsOfRun(abandoned);
    EXPECT_EQ(queue().jobCountOfRun(abandoned), 1) << "its job being sent stays until it has ended";
    EXPECT_EQ(queue().jobCountOfRun(sending), 2);
    ASSERT_TRUE(QTest::qWaitFor([&ends] { return ends == 1; }, kWaitMs));
    EXPECT_EQ(sessionsEnded(), 3) << "first.pdf, a.pdf and b.pdf";
}

TEST_F(JobQueueTest, ARunEndsOnceAfterItsJobsOrAtOnceWhenAbandoned)
{
    int handedOver = 0;
    int ended = 0;
    // Both runs below get these callbacks, so the counters add up: the second run has to take each
    // from 1 to 2.
    OptionRun::Callbacks callbacks{[&handedOver](OptionRun&) { ++handedOver; }, [&ended](OptionRun&) { ++ended; }};

    auto printed = OptionRun::create({document(u"a.pdf"_s), document(u"b.pdf"_s)}, std::nullopt, callbacks);
    printed->queueCurrent(destination(), std::nullopt, false, false);
    // Moves on to b.pdf, which still has to be queued. After that no document is left, and the
    // next step is Finish.
    EXPECT_EQ(printed->nextStep(true), OptionRun::Step::QueueWithoutWindow);
    printed->queueCurrent(destination(), std::nullopt, false, false);
    EXPECT_EQ(printed->nextStep(false), OptionRun::Step::Finish);
    printed->finish();
    // Handing over happens inside finish(), while the end waits for the event loop to report the
    // jobs as sent.
    EXPECT_EQ(handedOver, 1);
    EXPECT_EQ(ended, 0) << "its jobs are still to be sent";
    ASSERT_TRUE(QTest::qWaitFor([&ended] { return ended == 1; }, kWaitMs));
    EXPECT_EQ(sessionsEnded(), 2);

    auto abandoned = OptionRun::create({document(u"c.pdf"_s), document(u"d.pdf"_s)}, std::nullopt, callbacks);
    abandoned->queueCurrent(destination(), std::nullopt, false, false);
    abandoned->abandon();
    // Repeating abandon() and calling finish() afterwards must change nothing; a second end would
    // show as 3 in the counter below.
    abandoned->abandon();
    abandoned->finish();
    EXPECT_EQ(handedOver, 2);
    // Reached without running the event loop: an abandoned run ends inside the call, as its unsent
    // job is dropped rather than waited for.
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(queue().jobCount(), 0);
    QTest::qWait(300);
    EXPECT_EQ(sessionsEnded(), 2) << "nothing of the abandoned run is sent";
}

TEST_F(JobQueueTest, ThePrintOrderEditsOnlyTheDocumentsStillToPrint)
{
    int ended = 0;
    // The first callback is left empty, so handing over has to work without one.
    OptionRun::Callbacks callbacks{{}, [&ended](OptionRun&) { ++ended; }};
    const QString a = document(u"a.pdf"_s), b = document(u"b.pdf"_s), c = document(u"c.pdf"_s);
    auto run = OptionRun::create({a, b, c}, std::nullopt, callbacks);
    run->queueCurrent(destination(), std::nullopt, false, false);
    // The index is the number of documents already queued. The list replaces what follows it, so
    // a.pdf stays in front and c.pdf becomes the current document.
    run->printOrderDidEnd(1, {c, b});
    EXPECT_EQ(run->documents(), (QStringList{a, c, b}));
    EXPECT_EQ(run->currentDocument(), c);
    EXPECT_TRUE(run->isMulti());

    // An empty list removes b and c. With a.pdf already queued there is nothing left to ask about,
    // so the run is handed over at once.
    run->printOrderDidEnd(1, {});
    EXPECT_TRUE(run->isHandedOver()) << "the queued document still goes";
    ASSERT_TRUE(QTest::qWaitFor([&ended] { return ended == 1; }, kWaitMs));
    EXPECT_EQ(sessionsEnded(), 1);

    auto unprinted = OptionRun::create({a, b}, std::nullopt, callbacks);
    unprinted->printOrderDidEnd(1, {});
    EXPECT_EQ(ended, 2) << "nothing queued: the run ends without jobs";
}

// A test that ends with a job on its way and another behind it leaves nothing for the next test:
// the queue is dropped after every test, its worker ended before the jobs go. The simulator serves
// every test of the suite, so that its command log shows the next test what the earlier ones sent.
class JobQueueLeftSendingTest : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        s_sim = std::make_unique<PrintServerSim>();
        // The result is kept and asserted in SetUp, so each test reports a simulator that did not
        // start.
        s_simStarted = s_sim->start();
        s_testsLeftSending = 0;
        s_endCallbacksRun = 0;
    }
    static void TearDownTestSuite()
    {
        s_sim.reset();
        s_dir.reset();
    }
    void SetUp() override
    {
        Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
        ASSERT_TRUE(s_simStarted) << s_sim->errorString().toStdString();
    }

    static JobQueue& queue() { return JobQueue::sharedInstance(); }
    static qsizetype logged(const QString& command) { return s_sim->commandLog().filter(command).size(); }
    static void add(const QString& name)
    {
        DestinationInfo info;
        info.setNbpZone(s_sim->hostPort());
        info.setNbpObject(u"Sample"_s);
        queue().addJobInfo(JobQueue::kNoRun, writeSampleDocument(*s_dir, name), info, std::nullopt, false, false);
    }

    static inline std::unique_ptr<QTemporaryDir> s_dir;
    static inline std::unique_ptr<PrintServerSim> s_sim;
    static inline bool s_simStarted = false;
    // Each finished test leaves one job at its image and one that was not begun, so this is also
    // the number of FQ_IMAGE commands the log should hold when a test starts.
    static inline int s_testsLeftSending = 0;
    // Static, because the callback that raises it may outlive the body of the test that passed it.
    static inline int s_endCallbacksRun = 0;
};

TEST_P(JobQueueLeftSendingTest, FindsNothingOfAnEarlierTestAndLeavesAJobSending)
{
    EXPECT_FALSE(queue().isSending());
    EXPECT_EQ(queue().jobCount(), 0);
    EXPECT_EQ(s_endCallbacksRun, 0) << "an end callback of an earlier test ran";
    // The first test expects 0 and the second 1. A 2 would mean that the job left behind had been
    // sent after all.
    EXPECT_EQ(logged(u"FQ_IMAGE"_s), s_testsLeftSending) << "no job of an earlier test was sent on";
    EXPECT_EQ(logged(u"FQ_END"_s), 0);

    const QString name = QString::number(GetParam());
    // Holds the first job at its image for half a second, so that it is still on its way when the
    // body returns.
    s_sim->setScenario(u"FQ_IMAGE.delay-ms"_s, u"500"_s);
    add(name + u"-sent.pdf"_s);
    add(name + u"-behind.pdf"_s);
    ASSERT_TRUE(queue().startJobs([] { ++s_endCallbacksRun; }));
    // Compares with the count of earlier tests, because the log keeps their commands.
    ASSERT_TRUE(QTest::qWaitFor([] { return logged(u"FQ_IMAGE"_s) > s_testsLeftSending; }, kWaitMs));
    EXPECT_TRUE(queue().isSending());
    // Comes last, so a test that failed to get its job to the server is not counted.
    ++s_testsLeftSending;
}

// Two rounds are needed, since the second is the one that can find something left over, and both
// have to run in the same process for that.
INSTANTIATE_TEST_SUITE_P(OneAfterAnother, JobQueueLeftSendingTest, ::testing::Range(0, 2));

TEST(AlertLogTest, EveryAlertIsLoggedBeforeItIsShownAndNoneAfterTheEnd)
{
    Platform::LogCapture log;
    int asked = 0;
    // Answers in place of a user and counts how often an alert was really put up.
    Platform::Alert::setResponder([&asked](const Platform::AlertRequest&) {
        ++asked;
        return Platform::NSAlertFirstButtonReturn;
    });
    Platform::Alert alert;
    alert.setMessageText(u"Http Error"_s);
    alert.setInformativeText(u"The print server could not be reached."_s);
    alert.addButtonWithTitle(u"Abort"_s);
    alert.addButtonWithTitle(u"Continue"_s);
    EXPECT_EQ(alert.runModal(), Platform::NSAlertFirstButtonReturn);
    EXPECT_TRUE(log.contains(u"Http Error | The print server could not be reached."_s))
        << log.lines().join(u'\n').toStdString();

    // From here on runModal must return without asking the responder. The answer is that of the
    // last button, "Continue" here, which differs from the responder's and so shows where it came
    // from.
    Platform::Alert::endAllAlerts();
    EXPECT_EQ(alert.runModal(), Platform::NSAlertSecondButtonReturn) << "answered as by its last button";
    EXPECT_EQ(asked, 1) << "not shown once the process ends";
    EXPECT_EQ(log.lines().filter(u"Http Error"_s).size(), 2) << "still logged";
}

} // namespace
