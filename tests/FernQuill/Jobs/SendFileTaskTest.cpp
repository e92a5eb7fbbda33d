// The AppleTalk job sender against the helper tool's stand-in: what reaches the tool's standard
// input byte for byte, how each status answer, refusal, lost tool and cancel ends the job, and
// that no tool process outlives its job.
#include "FernQuill/Jobs/SendFileTask.h"

#include "Common/AppUtil.h"
#include "Common/PreferenceKeys.h"
#include "FernLoft/Fetch/WexcombeWrapper.h"
#include "FernQuill/Jobs/TaskWorkThread.h"
#include "FernQuill/Jobs/taskInfo.h"
#include "Platform/Alert.h"
#include "Platform/Bundle.h"
#include "Platform/CocoaFormat.h"
#include "Platform/SystemInfo.h"
#include "PrintTo.h"
#include "WexcombeDataFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// An upper bound for waiting, not a sleep: the waits return as soon as their condition holds, so
// only a failing test takes this long.
constexpr int kJobLimitMs = 60'000;
constexpr double kShortDelay = 0.05;
// The pause of the tests that check it: well above the time a status query takes here.
constexpr double kCheckedPause = 0.25;

const QString kPrinter = u"Printer One"_s, kType = u"LaserWriter"_s, kZone = u"Zone A"_s;
// The arguments of one run as the run log holds them, joined by tabs because the printer and zone
// names contain blanks. Tests compare whole lines with these.
const QString kStatusArguments = u"--papstatus\t-o\tPrinter One\t-t\tLaserWriter\t-z\tZone A"_s;
const QString kConnectArguments = u"--interactive\t-o\tPrinter One\t-t\tLaserWriter\t-z\tZone A"_s;
// The job's option text: no options, so the document name and the login name alone.
const QByteArray kOptionText = "JJN=doc.bin\t\tJUN=pat ko";
// What the tool has read once the options are sent. The 23 is the byte length of kOptionText: 11
// for the document name entry, 2 tabs, 10 for the login name entry. No line feed follows the text,
// so the next command starts right after it.
const QByteArray kJobHead = "connect\nheader\noption\n23\n" + kOptionText;

// Processes whose parent is this test process, zombies included, from /proc.
std::vector<int> childProcesses()
{
    std::vector<int> children;
    const QString self = QString::number(::getpid());
    for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        QFile stat(u"/proc/"_s + entry + u"/stat"_s);
        // Many entries of /proc are not processes, and a process can vanish between the listing
        // and the open; both are skipped.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks, so read after its parenthesis.
        const QByteArray text = stat.readAll();
        // Skipping the parenthesis and the blank after it leaves the state as field 0 and the
        // parent as field 1: "42 (a b) S 7" gives "S" and "7".
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self.toLatin1())
            children.push_back(entry.toInt());
    }
    return children;
}

// The queue as the task sees it, recording every report on the main thread.
class RecordingController : public TaskController {
public:
    // Must be set before the thread starts, because setServer() passes it on to the task. A fresh
    // controller has none.
    const taskInfo* job = nullptr;
    // The reported states in order. A job that succeeds or is cancelled leaves 1, 2; a failed one
    // leaves 1, 3, 2.
    std::vector<int> states;
    // Keeps each field's whole history, so a test can look at the last caption or at one that was
    // since replaced.
    std::map<int, QStringList> captions;
    std::vector<qint64> statusQueryMs; // when each status query began, from the job's start
    std::vector<double> progress;
    double maximum = 0;
    // Lets a test act at the very moment a caption arrives, such as cancelling during a status
    // query.
    std::function<void(const QString& text, int field)> onCaption;
    QElapsedTimer clock;

    // Takes the channel to the task and sets the job going through it. The job goes first, since
    // the task needs it when it starts.
    void setServer(Platform::TaskChannel<TaskMethods> task, int) override
    {
        m_task = task;
        clock.start();
        m_task.send(&TaskMethods::setJob, job);
        m_task.send(&TaskMethods::start);
    }
    void notifyJobState(int state) override { states.push_back(state); }
    void setCaption(QString text, int field) override
    {
        // The task does not report a status query as such; the caption it shows for one serves as
        // the mark.
        if (field == kCaptionStatus && text == BSLocalizedString(u"strExaminePAPStataus"_s))
            statusQueryMs.push_back(clock.elapsed());
        captions[field].append(text);
        // Runs after the caption is recorded, so the callback already finds it in the history.
        if (onCaption)
            onCaption(text, field);
    }
    void setProgress(double value) override { progress.push_back(value); }
    void setProgressMax(double value) override { maximum = value; }
    void setProgressIndeterminate(bool) override {}
    void setProgressAnimation(bool) override {}

    // As the queue cancels after the user's "Abort".
    void cancel()
    {
        // Cancelling does not end the job on the spot. The task still has to report its end state,
        // which finish() waits for.
        m_task.send(&TaskMethods::pause);
        m_task.send(&TaskMethods::cancel);
        m_task.send(&TaskMethods::resume);
    }
    void exitThread() { m_task.send(&TaskMethods::exitThread); }
    // Looks at the last state only, because a failed job reports 3 before its end.
    bool hasEnded() const { return !states.empty() && states.back() == kJobEnded; }
    bool showedStatus(const QString& key) const
    {
        const auto found = captions.find(kCaptionStatus);
        return found != captions.end() && found->second.contains(BSLocalizedString(key));
    }

private:
    Platform::TaskChannel<TaskMethods> m_task;
};

class SendFileTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
        Platform::SystemInfo::shared().setLoginName(u"pat ko"_s);
        TaskObject::setStepDelay(0.01);
        // The values are the number of connect attempts, the pause in seconds while the printer is
        // busy, and the pause in seconds after a refused connect. Tests that check a pause
        // lengthen just that one.
        SendFileTask::setPacing({200, kShortDelay, kShortDelay});
        WexcombeWrapper::Limits limits = m_savedLimits;
        limits.runMs = 10'000;
        limits.answerMs = 10'000;
        WexcombeWrapper::setLimits(limits);
        // Answers at once with the first button, so a job that raises an alert does not wait for a
        // user, and keeps the request for the test to count and read.
        Platform::Alert::setResponder([this](const Platform::AlertRequest& request) {
            m_alerts.push_back(request);
            return Platform::NSAlertFirstButtonReturn;
        });
        writeData("");
    }
    void TearDown() override
    {
        // The delay, pacing and limits are static and would otherwise carry over into the next
        // test.
        TaskObject::setStepDelay(0);
        SendFileTask::setPacing({});
        WexcombeWrapper::setLimits(m_savedLimits);
    }

    // The stand-in knows the printer, keeps a transcript and a run log; the lines come after.
    void writeData(const QByteArray& lines)
    {
        // Extra lines must each end in a line feed. Within them, a backslash followed by n stands
        // for a line feed in the tool's answer, while the real line feed ends the data line.
        writeWexcombeData(m_dir, "printer Zone A\tLaserWriter\tPrinter One\t1\t0\ntranscript " +
                                     QFile::encodeName(path(u"transcript"_s)) + "\nrun-log " +
                                     QFile::encodeName(path(u"runs"_s)) + '\n' + lines);
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QByteArray transcript() const { return contents(path(u"transcript"_s)); }
    // Each start of the tool is one line. Skipping empty parts drops the piece after the last line
    // feed.
    QStringList runs() const { return QString::fromUtf8(contents(path(u"runs"_s))).split(u'\n', Qt::SkipEmptyParts); }
    qsizetype runsOf(const QString& arguments) const { return runs().count(arguments); }
    // A file that cannot be opened reads as empty, so a tool that never ran and one that received
    // nothing give the same transcript.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The size seeds the generator, so a given size yields the same bytes in every run. Only whole
    // 32-bit words are filled: for size 10, two words make 8 random bytes and the last 2 stay
    // zero. The returned copy is what the transcript is compared with.
    QByteArray makeDocument(qint64 size)
    {
        QByteArray bytes(size, '\0');
        QRandomGenerator(quint32(size)).fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
        QFile file(path(u"doc.bin"_s));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return bytes;
    }

    // Starts the job of the document; the controller records what it reports.
    void start(const QString& source = QString())
    {
        // Only a null source means the default document, so a test can pass the path of a file
        // that does not exist.
        const QString document = source.isNull() ? path(u"doc.bin"_s) : source;
        DestinationInfo destination;
        destination.setNbpObject(kPrinter);
        destination.setNbpType(kType);
        destination.setNbpZone(kZone);
        m_job.copyFromParam(&document, &destination, nullptr, false, false);
        // Needed before every start, since assigning a new controller between cases clears the
        // pointer.
        m_controller.job = &m_job;
        m_thread = TaskObject::startWorkThreadWithTag<SendFileTask>(0, &m_controller, &m_receiver);
    }
    // Waits for the job's end and its thread's; then no tool of it may be left.
    void finish()
    {
        // Waiting this way keeps the event loop running, without which the reports meant for the
        // main thread would not arrive.
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_controller.hasEnded(); }, kJobLimitMs));
        m_controller.exitThread();
        // Destroying the thread object comes before the process check, so that the check sees what
        // is left after the task is gone.
        m_thread.reset();
        EXPECT_EQ(childProcesses(), std::vector<int>()) << "a tool process outlived its job";
    }
    void runJob(const QString& source = QString())
    {
        start(source);
        finish();
    }
    bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, kJobLimitMs); }

    static QString alertText(const QString& reason)
    {
        return Platform::cocoaFormat(BSLocalizedString(PreferenceKeys::kMsgExceptionFormat), reason);
    }
    // Takes the key of the reason, not its text. The size assertion leaves only this function when
    // it fails, which keeps the accesses below within bounds; the calling test goes on.
    void expectOneAlert(const QString& reason) const
    {
        ASSERT_EQ(m_alerts.size(), 1u);
        EXPECT_EQ(m_alerts[0].messageText, BSLocalizedString(u"AppleTalk Error"_s));
        EXPECT_EQ(m_alerts[0].informativeText, alertText(BSLocalizedString(reason)));
    }
    // The pauses (kCheckedPause) between status queries are kept: a step that asks again without
    // waiting leaves only the query's own time between two (a slow machine only adds to a pause).
    void expectStatusQueriesPaced() const
    {
        const std::vector<qint64>& at = m_controller.statusQueryMs;
        // With fewer than two queries there is no gap to measure, and the loop would pass without
        // checking anything.
        ASSERT_GE(at.size(), 2u);
        for (size_t i = 1; i < at.size(); ++i)
            EXPECT_GE(double(at[i] - at[i - 1]), kCheckedPause * 1000 * 0.8) << "before status query " << i + 1;
    }

    QTemporaryDir m_dir;
    // Initialized when the fixture is constructed, so it holds the limits from before SetUp()
    // changes them.
    const WexcombeWrapper::Limits m_savedLimits = WexcombeWrapper::limits();
    std::vector<Platform::AlertRequest> m_alerts;
    taskInfo m_job;
    RecordingController m_controller;
    QObject m_receiver;
    // Declared last and therefore destroyed first, while the job, controller and receiver it was
    // started with still exist.
    std::unique_ptr<TaskWorkThread> m_thread;
};

// Byte for byte; a difference is shown as its offset and the bytes around it, escaped.
::testing::AssertionResult sameBytes(const QByteArray& actual, const QByteArray& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    qsizetype at = 0;
    // Stops at the end of the shorter array, so when one is a prefix of the other the offset shown
    // is the shorter length.
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    const auto around = [at](const QByteArray& bytes) {
        // Shows up to 48 bytes, beginning 24 before the difference or at the start of the data if
        // that is nearer.
        return QString::fromLatin1(bytes.mid(std::max<qsizetype>(0, at - 24), 48).toPercentEncoding(" :="))
            .toStdString();
    };
    return ::testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                         << " were expected; first difference at " << at << ":\n  got  "
                                         << around(actual) << "\n  want " << around(expected);
}

// Builds the expected data commands: the command, the size in decimal, then that many raw bytes
// with no line feed after them. A size of 0 gives just "rawdata" and "0", each on its line. The
// sizes must not add up to more than the document holds.
QByteArray segments(const QByteArray& document, const std::vector<int>& sizes)
{
    QByteArray out;
    qsizetype offset = 0;
    for (int size : sizes) {
        out += "rawdata\n" + QByteArray::number(size) + '\n' + document.mid(offset, size);
        offset += size;
    }
    return out;
}

TEST_F(SendFileTaskTest, SendsTheWholeJobToTheToolByteForByte)
{
    struct Case {
        qint64 size;
        std::vector<int> segmentSizes;
        QString sizeCaption;
    };
    // The data ends with the first segment shorter than 4096 bytes. A document of 8192 bytes
    // therefore needs an empty third segment, while 5000 bytes end with the 904 that remain. The
    // size caption counts units of 1024 and drops the fraction: 5000 bytes are 4.88 units and show
    // as 4 KB.
    const Case cases[] = {
        {4096, {4096, 0}, u"4 KB/4 KB"_s},
        {8192, {4096, 4096, 0}, u"8 KB/8 KB"_s},
        {0, {0}, u"0B/0B"_s},
        {5000, {4096, 904}, u"4 KB/4 KB"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // The tool's files from the previous case go first, so that the comparisons below see this
        // case alone.
        QFile::remove(path(u"transcript"_s));
        QFile::remove(path(u"runs"_s));
        m_controller = RecordingController();
        const QByteArray document = makeDocument(c.size);
        runJob();
        EXPECT_TRUE(sameBytes(transcript(), kJobHead + "rawtag\n" + QByteArray::number(c.size) + '\n' +
                                                segments(document, c.segmentSizes) + "lasttag\nclose\n"));
        EXPECT_EQ(runs(), QStringList({kStatusArguments, kConnectArguments}));
        EXPECT_EQ(m_controller.states, std::vector<int>({1, 2}));
        EXPECT_TRUE(m_alerts.empty());
        EXPECT_EQ(m_controller.captions[TaskController::kCaptionTitle],
                  QStringList{Platform::cocoaFormat(BSLocalizedString(u"strProgressWinTitleSuffix"_s), kPrinter)});
        EXPECT_EQ(m_controller.captions[TaskController::kCaptionSize].last(),
                  c.sizeCaption + BSLocalizedString(u"strSentBytesSuffix"_s));
        // One percent lies beyond the data, so 5000 bytes give a maximum of 5050. An empty
        // document gets 1, which leaves the bar a range to fill.
        EXPECT_EQ(m_controller.maximum, c.size == 0 ? 1.0 : double(c.size) * 1.01);
        EXPECT_EQ(m_controller.progress.back(), m_controller.maximum) << "the bar is filled";
        EXPECT_EQ(m_controller.captions[TaskController::kCaptionStatus].last(), BSLocalizedString(u"strJobEnd"_s));
    }
}

TEST_F(SendFileTaskTest, OnlyTheTwoIdleAnswersConnectAndAnyOtherAnswerKeepsAsking)
{
    struct Case {
        const char* name;
        QByteArray lines;
        bool connects;
    };
    // The comparison is exact: case matters beyond the first letter, the line feed belongs to the
    // answer, and even an idle answer does not count if the tool exits with 1.
    const Case cases[] = {
        {"idle", "status status: idle\\n\n", true},
        {"Idle", "status status: Idle\\n\n", true},
        {"IDLE", "status status: IDLE\\n\n", false},
        {"idle without LF", "status status: idle\n", false},
        {"idle with exit status 1", "exit-status 1\n", false},
        {"busy", "status status: busy\\n\n", false},
    };
    SendFileTask::setPacing({200, kCheckedPause, kShortDelay});
    makeDocument(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path(u"runs"_s));
        m_controller = RecordingController();
        writeData(c.lines);
        start();
        if (!c.connects) {
            // Such a job would go on asking, so the test has to cancel it. Three queries leave two
            // pauses to measure.
            EXPECT_TRUE(waitFor([this] { return runsOf(kStatusArguments) >= 3; }));
            m_controller.cancel();
        }
        finish();
        // A cancelled job reports the same states as a completed one; the number of connects below
        // tells them apart.
        EXPECT_EQ(m_controller.states, std::vector<int>({1, 2}));
        EXPECT_TRUE(m_alerts.empty());
        EXPECT_EQ(runsOf(kConnectArguments), c.connects ? 1 : 0);
        EXPECT_EQ(m_controller.showedStatus(u"strPrinterIsBusy"_s), !c.connects);
        if (!c.connects)
            expectStatusQueriesPaced();
    }
}

TEST_F(SendFileTaskTest, AFailedStatusQueryEndsTheJobWithOneAlert)
{
    struct Case {
        const char* name;
        QByteArray lines;
        std::function<void(WexcombeWrapper::Limits&)> limits;
        bool knownPrinter = true;
    };
    const auto none = [](WexcombeWrapper::Limits&) {};
    // These end the job at the first query, unlike a busy answer, which is asked again. For the
    // cap, the idle answer with its line feed is 13 bytes against a limit of 8; for the time, the
    // tool delays 30 s against a limit of 300 ms.
    const Case cases[] = {
        {"exit status 1 without output", "status\nexit-status 1\n", none},
        {"a printer the tool does not know", "", none, false},
        {"output past the cap", "status status: idle\\n\n", [](auto& limits) { limits.maxOutputBytes = 8; }},
        {"no end within the limit", "delay-ms 30000\n", [](auto& limits) { limits.runMs = 300; }},
    };
    makeDocument(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_alerts.clear();
        m_controller = RecordingController();
        QFile::remove(path(u"runs"_s));
        if (c.knownPrinter)
            writeData(c.lines);
        else
            writeWexcombeData(m_dir, "run-log " + QFile::encodeName(path(u"runs"_s)) + '\n');
        WexcombeWrapper::Limits limits = WexcombeWrapper::limits();
        c.limits(limits);
        const WexcombeWrapper::Limits before = WexcombeWrapper::limits();
        WexcombeWrapper::setLimits(limits);
        runJob();
        // Put back before the next case, which would otherwise run under this one's cap or time
        // limit.
        WexcombeWrapper::setLimits(before);
        EXPECT_EQ(m_controller.states, std::vector<int>({1, 3, 2}));
        expectOneAlert(u"msgCouldNotConnectToPrinter"_s);
        EXPECT_EQ(runs(), QStringList{kStatusArguments}) << "one status query, no connection";
    }
}

TEST_F(SendFileTaskTest, AMissingToolOrDocumentEndsTheJobWithOneAlert)
{
    // A bundle without the tool.
    const QString bundle = path(u"Bare.app"_s);
    ASSERT_TRUE(QDir().mkpath(bundle + u"/Contents/Resources"_s));
    Platform::Bundle::setMainBundlePath(bundle);
    // The document exists here, so the missing tool is the only reason for the failure.
    makeDocument(10);
    runJob();
    EXPECT_EQ(m_controller.states, std::vector<int>({1, 3, 2}));
    expectOneAlert(u"msgCouldNotConnectToPrinter"_s);

    // The tool is available again, so the empty run log at the end shows that the document is
    // checked before any query. The first job could not have added to the log, having no tool to
    // run.
    Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
    m_alerts.clear();
    m_controller = RecordingController();
    runJob(path(u"missing.bin"_s));
    EXPECT_EQ(m_controller.states, std::vector<int>({1, 3, 2}));
    ASSERT_EQ(m_alerts.size(), 1u);
    EXPECT_EQ(m_alerts[0].messageText, BSLocalizedString(u"File not found"_s));
    EXPECT_EQ(m_alerts[0].informativeText,
              alertText(Platform::cocoaFormat(BSLocalizedString(u"msgFileNotFound"_s), path(u"missing.bin"_s))));
    EXPECT_TRUE(runs().isEmpty()) << "no tool runs for a missing document";
}

TEST_F(SendFileTaskTest, ARefusalAfterTheConnectClosesTheConnectionAndFailsTheJob)
{
    struct Case {
        const char* name;
        QByteArray lines;
        QByteArray sentUpToTheRefusal; // after the job's head
    };
    // The segments would be 4096, 4096 and 808 bytes. Refusing the second shows that the third is
    // not sent.
    const QByteArray document = makeDocument(9000);
    const QByteArray rawTag = "rawtag\n9000\n";
    // Anything but "OK" with a line feed is a refusal, including "OK" with a tab and a lowercase
    // "ok". The refused command itself has already reached the tool, so it is part of the expected
    // transcript, and only "close" follows it.
    const Case cases[] = {
        {"the header", "answer header 1 text NO\\n\n", "connect\nheader\n"},
        {"the options", "answer option * text ER\\n\n", kJobHead},
        {"the length", "answer rawtag 1 text OK\\t\n", kJobHead + rawTag},
        {"a segment", "answer rawdata 2 text ok\\n\n", kJobHead + rawTag + segments(document, {4096, 4096})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_alerts.clear();
        m_controller = RecordingController();
        QFile::remove(path(u"transcript"_s));
        writeData(c.lines);
        runJob();
        EXPECT_TRUE(sameBytes(transcript(), c.sentUpToTheRefusal + "close\n"));
        EXPECT_EQ(m_controller.states, std::vector<int>({1, 3, 2}));
        expectOneAlert(u"msgPapSendRefused"_s);
    }
}

TEST_F(SendFileTaskTest, TheAnswerToTheLastTagIsNotJudged)
{
    const QByteArray document = makeDocument(10);
    // The same answer to the header fails the job. Here all data has gone out, and the job still
    // ends as a success.
    writeData("answer lasttag 1 text NO\\n\n");
    runJob();
    EXPECT_TRUE(sameBytes(transcript(), kJobHead + "rawtag\n10\n" + segments(document, {10}) + "lasttag\nclose\n"));
    EXPECT_EQ(m_controller.states, std::vector<int>({1, 2}));
    EXPECT_TRUE(m_alerts.empty());
}

TEST_F(SendFileTaskTest, ARefusedConnectAsksForTheStatusAgainUntilNoAttemptIsLeft)
{
    SendFileTask::setPacing({200, kShortDelay, kCheckedPause});
    const QByteArray document = makeDocument(10);
    // Refused twice, then accepted: a status query before each attempt.
    writeData("answer connect 1 text NO\\n\nanswer connect 2 text NO\\n\n");
    runJob();
    // Each attempt starts a new tool process, so the run log has one connect line per attempt.
    EXPECT_EQ(runs(), QStringList({kStatusArguments, kConnectArguments, kStatusArguments, kConnectArguments,
                                   kStatusArguments, kConnectArguments}));
    // The transcript runs on across those processes: each refused attempt leaves a lone "connect"
    // ahead of the complete job.
    EXPECT_EQ(transcript(),
              "connect\nconnect\n" + kJobHead + "rawtag\n10\n" + segments(document, {10}) + "lasttag\nclose\n");
    EXPECT_EQ(m_controller.states, std::vector<int>({1, 2}));
    EXPECT_TRUE(m_alerts.empty());
    expectStatusQueriesPaced();

    // Every connect refused: N attempts, N + 1 status queries, then the alert.
    constexpr int kAttempts = 3;
    SendFileTask::setPacing({kAttempts, kShortDelay, kCheckedPause});
    QFile::remove(path(u"transcript"_s));
    QFile::remove(path(u"runs"_s));
    m_controller = RecordingController();
    writeData("answer connect * text NO\\n\n");
    runJob();
    // The query comes before the attempt count is found used up: with 3 attempts the order is
    // query and connect three times, then a fourth query and the alert.
    EXPECT_EQ(runsOf(kStatusArguments), kAttempts + 1);
    EXPECT_EQ(runsOf(kConnectArguments), kAttempts);
    EXPECT_TRUE(sameBytes(transcript(), "connect\nconnect\nconnect\n")) << "a refused connect is not closed";
    EXPECT_EQ(m_controller.states, std::vector<int>({1, 3, 2}));
    expectOneAlert(u"msgCouldNotConnectToPrinter"_s);
    expectStatusQueriesPaced();
}

TEST_F(SendFileTaskTest, AToolThatDiesOrStopsAnsweringFailsTheJob)
{
    struct Case {
        const char* name;
        QByteArray lines;
        int answerMs;
        qsizetype sentBytes; // what the tool read before it went
    };
    const QByteArray document = makeDocument(9000);
    // Sizes add up from the commands: "connect" with its line feed is 8 bytes, "header" brings it
    // to 15, the length command takes 12, and each full segment is 13 bytes of command plus 4096
    // of data. The last case sends "OK" without its line feed, which is an unfinished answer and
    // runs into the time limit. It is therefore reported as a lost connection and not as a
    // refusal.
    const Case cases[] = {
        {"dies at the connect", "answer connect 1 exit 0\n", 10'000, 8},
        {"dies at the header", "answer header 1 exit 3\n", 10'000, 15},
        {"dies in the data", "answer rawdata 2 exit 0\n", 10'000, kJobHead.size() + 12 + 2 * (13 + 4096)},
        {"stops answering", "answer rawdata 1 silent\n", 300, kJobHead.size() + 12 + 13 + 4096},
        {"answers short and stops", "answer option 1 text OK\n", 300, kJobHead.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_alerts.clear();
        m_controller = RecordingController();
        QFile::remove(path(u"transcript"_s));
        writeData(c.lines);
        // Each case sets its own answer limit, so nothing needs to be put back between cases;
        // TearDown() restores the original.
        WexcombeWrapper::Limits limits = WexcombeWrapper::limits();
        limits.answerMs = c.answerMs;
        WexcombeWrapper::setLimits(limits);
        runJob();
        EXPECT_EQ(transcript().size(), c.sentBytes) << "nothing after the tool went, no close";
        EXPECT_EQ(m_controller.states, std::vector<int>({1, 3, 2}));
        expectOneAlert(u"msgCouldNotConnectToPrinter"_s);
    }
}

TEST_F(SendFileTaskTest, ACancelEndsTheJobThroughTheClosingPhases)
{
    const QByteArray document = makeDocument(3 * 4096);
    const QByteArray sent = kJobHead + "rawtag\n12288\n";
    struct Case {
        const char* name;
        QByteArray lines;
        // Says when to cancel, from the caption just shown (null while waiting).
        std::function<bool(const QString&)> cancelNow;
        QByteArray transcript;
    };
    const auto transcriptEnds = [this](const QByteArray& tail) {
        // Ignores the caption and looks at what the tool has read so far. The tail is captured by
        // value because the argument is a temporary that is gone by the time the condition runs.
        return [this, tail](const QString&) { return transcript().endsWith(tail); };
    };
    // What follows the cancel depends on how far the job got. Before the connect nothing is sent
    // at all; in the middle of the data "cancel" goes out before "close"; after the empty final
    // segment there is only "close", with no "lasttag". The delays keep the tool busy long enough
    // for the cancel to arrive in the intended phase.
    const Case cases[] = {
        {"while the printer is busy", "status status: busy\\n\n",
         [this](const QString&) { return runsOf(kStatusArguments) >= 2; }, ""},
        {"after the status query, before the connect", "delay-ms 300\n",
         [](const QString& caption) { return caption == BSLocalizedString(u"strExaminePAPStataus"_s); }, ""},
        {"while sending the data", "delay-ms 100\n", transcriptEnds(segments(document, {4096})),
         sent + segments(document, {4096}) + "cancel\nclose\n"},
        {"after the last segment", "delay-ms 100\n", transcriptEnds(segments(document, {4096, 4096, 4096, 0})),
         sent + segments(document, {4096, 4096, 4096, 0}) + "close\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This also drops the previous case's caption callback, which refers to locals of that
        // pass through the loop.
        m_controller = RecordingController();
        QFile::remove(path(u"transcript"_s));
        QFile::remove(path(u"runs"_s));
        writeData(c.lines);
        bool cancelled = false;
        // Called both for each caption and while waiting. The flag lets only the first match
        // cancel, and it is set beforehand so that a nested call would do nothing.
        const auto cancelWhenDue = [&](const QString& caption) {
            if (!cancelled && c.cancelNow(caption)) {
                cancelled = true;
                m_controller.cancel();
            }
        };
        m_controller.onCaption = [&](const QString& text, int) { cancelWhenDue(text); };
        start();
        // Conditions based on the transcript or run log can come true without a new caption, so
        // they are polled here. The null text never equals the status caption, which leaves that
        // case to the callback alone.
        EXPECT_TRUE(waitFor([&] {
            cancelWhenDue(QString());
            return cancelled;
        }));
        finish();
        EXPECT_TRUE(sameBytes(transcript(), c.transcript));
        EXPECT_EQ(runsOf(kConnectArguments), c.transcript.isEmpty() ? 0 : 1);
        EXPECT_EQ(m_controller.states, std::vector<int>({1, 2}));
        EXPECT_TRUE(m_alerts.empty());
        // A job cancelled before any progress counts as 0, so this also requires that the maximum
        // was set before the printer was asked for its status.
        EXPECT_LT(m_controller.progress.empty() ? 0.0 : m_controller.progress.back(), m_controller.maximum)
            << "a cancelled job leaves the bar short of full";
    }
}

} // namespace
