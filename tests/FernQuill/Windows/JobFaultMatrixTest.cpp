// Every command of a job crossed with every way the server can fail it, and an Abort in every
// phase: each gives one alert of its kind, drops the jobs behind it, leaves the server's session
// ended where one was granted, and leaves the queue ready for the next job.
#include "FernQuill/Jobs/SendFileTaskByHttp.h"
#include "FernQuill/Windows/ProgressWinController.h"

#include "Common/AppUtil.h"
#include "Platform/Alert.h"
#include "Platform/Bundle.h"
#include "Platform/CocoaFormat.h"
#include "Platform/Folders.h"
#include "Platform/HttpStream.h"
#include "Platform/Panels.h"
#include "Platform/SystemInfo.h"
#include "PrintServerSim.h"
#include "PrintTo.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <sys/resource.h>
#include <vector>

using namespace Qt::StringLiterals;
using Platform::AlertRequest;
using Platform::HttpStream;

namespace {

constexpr int kRunLimitMs = 90'000;
// Pieces of the document: three of them, the last one short.
constexpr qint64 kPieceBytes = 64 * 1024;
constexpr qint64 kDocumentBytes = 2 * kPieceBytes + 22'000;
// "HTTP/1.0 200 OK", "Content-Type", a two-digit "Content-Length" and "Connection: close".
constexpr int kReplyHeadBytes = 84;

const QString kIsStart = u"FQ_ISSTART"_s, kStart = u"FQ_START"_s, kImage = u"FQ_IMAGE"_s, kEnd = u"FQ_END"_s,
              kCancel = u"FQ_CANCEL"_s;
const QString kHttpError = u"Http Error"_s, kTimeError = u"Time Error"_s;
const QString kNetwork = u"msgHttpNetworkError"_s, kServer = u"msgHttpServerError"_s, kTimeOut = u"msgTimeOutError"_s,
              kEndNotConfirmed = u"msgHttpEndNotConfirmed"_s;

constexpr double kShortStepDelay = 0.02;

class JobFaultMatrixTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_sim.start()) << m_sim.errorString().toStdString();
        SendFileTaskByHttp::setSegmentBytes(kPieceBytes);
        // The rows test what each fault leaves behind, not the pace of the steps.
        TaskObject::setStepDelay(kShortStepDelay);
        setShortLimits();
        Platform::Alert::setResponder([this](const AlertRequest& request) {
            m_alerts.push_back(request);
            return Platform::NSAlertFirstButtonReturn;
        });
        Platform::SystemInfo::shared().setLoginName(u"tester"_s);
        Platform::SystemInfo::shared().setClientVersionText(u"6.1.0"_s);
        m_document = makeFile(u"doc.bin"_s, kDocumentBytes);
    }
    void TearDown() override
    {
        EXPECT_TRUE(QTest::qWaitFor([] { return !controller().isSending(); }, kRunLimitMs));
        HttpStream::setDefaultLimits(m_savedLimits);
        Platform::Alert::clearResponder();
        Platform::SystemInfo::shared().reset();
        // The job tasks' piece size and pace are this fixture's own settings.
        SendFileTaskByHttp::setSegmentBytes(0);
        TaskObject::setStepDelay(0);
    }

    static ProgressWinController& controller() { return ProgressWinController::sharedInstance(); }

    void setShortLimits()
    {
        HttpStream::Limits limits = m_savedLimits;
        limits.connectMs = 5'000;
        limits.writeStallMs = 5'000;
        limits.firstDataMs = 1'500;
        limits.idleMs = 2'000;
        limits.replyOverallMs = 2'500;
        HttpStream::setDefaultLimits(limits);
    }
    // Only an abort can end a wait of a minute within the test.
    void setLongLimits()
    {
        HttpStream::Limits limits = m_savedLimits;
        limits.connectMs = 5'000;
        HttpStream::setDefaultLimits(limits);
    }

    QString makeFile(const QString& name, qint64 size)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes(size, '\0');
        QRandomGenerator(quint32(size)).fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
        file.write(bytes);
        return path;
    }
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void addJob(const QString& server)
    {
        DestinationInfo info;
        info.setNbpZone(server);
        info.setNbpObject(u"Sample"_s);
        controller().addJobInfo(m_document, info, std::nullopt, false, false);
    }
    void startJobs()
    {
        controller().startJobs([this](ProgressWinController&) { ++m_ends; });
    }
    bool waitForEnd()
    {
        return QTest::qWaitFor([this] { return m_ends > 0 && !controller().isSending(); }, kRunLimitMs);
    }

    // Request n's body, from its raw bytes as the simulator stored them.
    QByteArray body(int n) const
    {
        const QByteArray raw = m_sim.request(n);
        const qsizetype end = raw.indexOf("\r\n\r\n");
        return end < 0 ? QByteArray() : raw.mid(end + 4);
    }
    static QString parameter(const QByteArray& body, const QByteArray& name)
    {
        for (const QByteArray& pair : body.left(512).split('&')) {
            if (pair.startsWith(name + '='))
                return QString::fromLatin1(pair.mid(name.size() + 1));
        }
        return {};
    }
    // The commands of the requests from n on, as they reached the simulator (answered or not).
    QStringList commandsFrom(int n) const
    {
        QStringList result;
        for (; n <= m_sim.requestCount(); ++n)
            result << parameter(body(n), "X_COMMAND");
        return result;
    }
    // The session named by the last request from n on that names one; 0 for none.
    int sessionFrom(int n) const
    {
        int session = 0;
        for (; n <= m_sim.requestCount(); ++n) {
            if (const QString text = parameter(body(n), "X_SESSION"); !text.isEmpty())
                session = text.toInt();
        }
        return session;
    }
    QStringList commandLog() const
    {
        QStringList result;
        for (const QString& line : m_sim.commandLog())
            result << line.section(u' ', 1, 1);
        return result;
    }
    static QStringList privateFolderEntries()
    {
        const auto folder = Platform::Folders::privateTemporaryFolder();
        return folder ? QDir(*folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) : QStringList();
    }

    // One job behind another: the first meets the fault, the second must never start.
    void runTwoJobs(const QString& server, const std::function<void()>& whileRunning = {})
    {
        m_alerts.clear();
        m_ends = 0;
        addJob(server);
        addJob(server);
        startJobs();
        if (whileRunning)
            whileRunning();
        ASSERT_TRUE(waitForEnd());
    }

    // The checks after every row that are the same for all: the end callback once, the window
    // closed, the queue empty, no file left in the private folder, and a job right after goes
    // out whole.
    void expectTheQueueRecovered(const QString& row, const QStringList& folderBefore)
    {
        QTest::qWait(300);
        EXPECT_EQ(m_ends, 1) << row.toStdString();
        EXPECT_FALSE(controller().window()->isVisible()) << row.toStdString();
        EXPECT_EQ(controller().jobCount(), 0) << row.toStdString();
        EXPECT_EQ(privateFolderEntries(), folderBefore) << row.toStdString();

        m_sim.clearScenario();
        setShortLimits();
        m_alerts.clear();
        m_ends = 0;
        const int first = m_sim.requestCount() + 1;
        addJob(m_sim.hostPort());
        startJobs();
        ASSERT_TRUE(waitForEnd()) << row.toStdString();
        EXPECT_TRUE(m_alerts.empty()) << row.toStdString();
        const int session = sessionFrom(first);
        EXPECT_EQ(m_sim.jobFile(session, u"end"_s), "FQ_END") << row.toStdString();
        EXPECT_TRUE(m_sim.jobFile(session, u"document"_s) == contents(m_document)) << row.toStdString();
    }

    void expectOneAlert(const QString& row, const QString& title, const QString& reason)
    {
        ASSERT_EQ(m_alerts.size(), 1u) << row.toStdString();
        EXPECT_EQ(m_alerts[0].messageText, BSLocalizedString(title)) << row.toStdString();
        EXPECT_EQ(m_alerts[0].informativeText,
                  Platform::cocoaFormat(BSLocalizedString(u"Exception: %@"_s), BSLocalizedString(reason)))
            << row.toStdString();
    }

    QTemporaryDir m_dir;
    PrintServerSim m_sim;
    HttpStream::Limits m_savedLimits = HttpStream::defaultLimits();
    std::vector<AlertRequest> m_alerts;
    int m_ends = 0;
    QString m_document;
};

// Where in the job the fault strikes.
enum class Step { IsStart, Start, FirstImage, LaterImage, End };

struct StepInfo {
    Step step;
    const char* name;
    QString command;
    QStringList before; // the requests before it
};

void PrintTo(const StepInfo& step, std::ostream* os)
{
    *os << step.name;
}

const StepInfo kSteps[] = {
    {Step::IsStart, "FQ_ISSTART", kIsStart, {}},
    {Step::Start, "FQ_START", kStart, {kIsStart}},
    {Step::FirstImage, "first FQ_IMAGE", kImage, {kIsStart, kStart}},
    {Step::LaterImage, "later FQ_IMAGE", kImage, {kIsStart, kStart, kImage}},
    {Step::End, "FQ_END", kEnd, {kIsStart, kStart, kImage, kImage, kImage}},
};

// How the server fails the command.
enum class Handled { Yes, No }; // whether the server acts on the command before it fails
struct Fault {
    const char* name;
    QString key;
    QString value;
    QString title;
    QString reason;
    Handled handled;
};

const Fault kFaults[] = {
    {"Y_RESULT 1", u"result"_s, u"1"_s, kHttpError, kServer, Handled::Yes},
    {"status 500", u"status"_s, u"500"_s, kHttpError, kNetwork, Handled::Yes},
    {"garbage", u"garbage"_s, u"1"_s, kHttpError, kNetwork, Handled::Yes},
    {"bad-head 1", u"bad-head"_s, u"1"_s, kHttpError, kNetwork, Handled::Yes},
    {"bad-head 2", u"bad-head"_s, u"2"_s, kHttpError, kNetwork, Handled::Yes},
    {"bad-head 3", u"bad-head"_s, u"3"_s, kHttpError, kNetwork, Handled::Yes},
    {"close-on-accept", u"close-on-accept"_s, u"1"_s, kHttpError, kNetwork, Handled::No},
    {"reset", u"reset"_s, u"1"_s, kHttpError, kNetwork, Handled::No},
    {"cut head", u"drop-after-reply-bytes"_s, u"10"_s, kHttpError, kNetwork, Handled::Yes},
    {"cut body", u"drop-after-reply-bytes"_s, QString::number(kReplyHeadBytes + 5), kHttpError, kNetwork, Handled::Yes},
    {"trickle", u"trickle-ms"_s, u"400"_s, kTimeError, kTimeOut, Handled::Yes},
    {"late", u"delay-ms"_s, u"3000"_s, kTimeError, kTimeOut, Handled::Yes},
};

// One step a test, so that each stays within the test time limit.
class JobFaultMatrixStepTest : public JobFaultMatrixTest, public ::testing::WithParamInterface<StepInfo> {};

TEST_P(JobFaultMatrixStepTest, EachFaultGivesItsAlertAndEndsTheSession)
{
    const StepInfo& step = GetParam();
    for (const Fault& fault : kFaults) {
        const QString row = QString::fromLatin1(step.name) + u" / "_s + QString::fromLatin1(fault.name);
        SCOPED_TRACE(row.toStdString());
        const QStringList folderBefore = privateFolderEntries();
        m_sim.clearScenario();
        const int first = m_sim.requestCount() + 1;
        std::function<void()> whileRunning;
        if (step.step == Step::LaterImage) {
            // The first piece's answer waits until the fault is in place for the second.
            m_sim.setScenario(kImage + u".delay-ms"_s, u"600"_s);
            const qsizetype handled = m_sim.commandLog().size();
            whileRunning = [&, handled] {
                ASSERT_TRUE(QTest::qWaitFor([&] { return commandLog().mid(handled).contains(kImage); }, kRunLimitMs));
                m_sim.clearScenario();
                m_sim.setScenario(kImage + u'.' + fault.key, fault.value);
            };
        } else {
            m_sim.setScenario(step.command + u'.' + fault.key, fault.value);
        }
        runTwoJobs(m_sim.hostPort(), whileRunning);

        // A session granted is ended: by the failed FQ_END itself when the server acted on it
        // (then the end is not confirmed), else by one FQ_CANCEL.
        const bool granted = step.step >= Step::FirstImage;
        const bool endStood = step.step == Step::End && fault.handled == Handled::Yes;
        const bool refusedEnd = endStood && fault.key == u"result"_s;
        QStringList expected = step.before;
        expected << step.command;
        if (granted && !refusedEnd)
            expected << kCancel;
        EXPECT_EQ(commandsFrom(first), expected);
        if (granted) {
            EXPECT_EQ(m_sim.jobFile(sessionFrom(first), u"end"_s), endStood ? "FQ_END" : "FQ_CANCEL");
        }
        const QString reason = endStood && !refusedEnd ? kEndNotConfirmed : fault.reason;
        expectOneAlert(row, fault.title, reason);
        expectTheQueueRecovered(row, folderBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, JobFaultMatrixStepTest, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<StepInfo>& instance) {
                             std::string name;
                             for (const char* c = instance.param.name; *c; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             }
                             return name;
                         });

TEST_F(JobFaultMatrixTest, ARefusedConnectionSendsNothing)
{
    const QStringList folderBefore = privateFolderEntries();
    runTwoJobs(m_sim.host() + u":1"_s);
    EXPECT_EQ(m_sim.requestCount(), 0);
    expectOneAlert(u"refused"_s, kHttpError, kNetwork);
    expectTheQueueRecovered(u"refused"_s, folderBefore);
}

// Abort while a request waits for its answer: the request ends, only the question is shown, and a
// granted session gets FQ_CANCEL (which the server refuses for one its FQ_END has ended).
TEST_F(JobFaultMatrixTest, AbortInEachPhaseEndsTheWaitingRequest)
{
    for (const StepInfo& step : kSteps) {
        if (step.step == Step::LaterImage)
            continue;
        SCOPED_TRACE(step.name);
        const QString row = QString::fromLatin1(step.name) + u" / abort"_s;
        const QStringList folderBefore = privateFolderEntries();
        m_sim.clearScenario();
        setLongLimits();
        m_sim.setScenario(step.command + u".delay-ms"_s, u"120000"_s);
        const int first = m_sim.requestCount() + 1;
        const qsizetype handled = m_sim.commandLog().size();
        runTwoJobs(m_sim.hostPort(), [&] {
            ASSERT_TRUE(QTest::qWaitFor([&] { return commandLog().mid(handled).contains(step.command); }, kRunLimitMs));
            auto* button = controller().window()->findChild<QPushButton*>(u"_cancelButton"_s);
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
        });
        ASSERT_EQ(m_alerts.size(), 1u);
        EXPECT_EQ(m_alerts[0].informativeText, BSLocalizedString(u"msgAbortSend"_s));
        const bool granted = step.step >= Step::FirstImage;
        QStringList expected = step.before;
        expected << step.command;
        if (granted)
            expected << kCancel;
        EXPECT_EQ(commandsFrom(first), expected);
        if (granted) {
            EXPECT_EQ(m_sim.jobFile(sessionFrom(first), u"end"_s), step.step == Step::End ? "FQ_END" : "FQ_CANCEL");
        }
        expectTheQueueRecovered(row, folderBefore);
    }
}

// A reply without a length ends where the server closes; one to FQ_START that ends before its
// session number opens no session, so no piece goes out without one.
TEST_F(JobFaultMatrixTest, AStartReplyWithoutASessionIsAServerError)
{
    // "HTTP/1.0 200 OK", "Content-Type" and "Connection: close", then "Y_RESULT=0" and its line end.
    constexpr int kHeadWithoutLengthBytes = 64;
    m_sim.setScenario(kStart + u".content-length"_s, u"0"_s);
    m_sim.setScenario(kStart + u".drop-after-reply-bytes"_s, QString::number(kHeadWithoutLengthBytes + 11));
    const QStringList folderBefore = privateFolderEntries();
    runTwoJobs(m_sim.hostPort());
    EXPECT_EQ(commandsFrom(1), (QStringList{kIsStart, kStart}));
    expectOneAlert(u"no session"_s, kHttpError, kServer);
    expectTheQueueRecovered(u"no session"_s, folderBefore);
}

// The document is read for a piece while the piece is written; one that shrinks meanwhile is a
// file fault, and the session is cancelled.
TEST_F(JobFaultMatrixTest, ADocumentThatShrinksWhileAPieceIsSentIsAFileFault)
{
    constexpr qint64 kLarge = 32 * 1024 * 1024;
    SendFileTaskByHttp::setSegmentBytes(kLarge + 1);
    m_document = makeFile(u"large.bin"_s, kLarge);
    m_sim.setScenario(kImage + u".stall-after-request-bytes"_s, u"2000"_s);
    m_sim.setScenario(kImage + u".stall-for-ms"_s, u"1500"_s);
    runTwoJobs(m_sim.hostPort(), [&] {
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return m_sim.requestCount() >= 3 && m_sim.request(3).size() >= 2000; }, kRunLimitMs));
        ASSERT_TRUE(QFile::resize(m_document, 1024 * 1024));
    });
    EXPECT_EQ(commandsFrom(1), (QStringList{kIsStart, kStart, kImage, kCancel}));
    EXPECT_EQ(m_sim.jobFile(1, u"end"_s), "FQ_CANCEL");
    ASSERT_EQ(m_alerts.size(), 1u);
    EXPECT_EQ(m_alerts[0].messageText, BSLocalizedString(u"File not found"_s));
    EXPECT_TRUE(m_alerts[0].informativeText.contains(m_document));
}

// ---------------- job files ----------------

// Files of this process may not grow past the limit while it lives; a write beyond it fails
// with EFBIG instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : m_oldHandler(std::signal(SIGXFSZ, SIG_IGN))
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lowered = m_old;
        lowered.rlim_cur = bytes;
        m_applied = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool applied() const { return m_applied; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int);
    bool m_applied = false;
};

class JobFileFaultTest : public JobFaultMatrixTest {
protected:
    void SetUp() override
    {
        JobFaultMatrixTest::SetUp();
        ASSERT_TRUE(m_target.isValid());
        Platform::Panels::setSaveResponder([this](const Platform::SavePanelRequest&) { return m_chosen; });
    }
    void TearDown() override
    {
        JobFaultMatrixTest::TearDown();
        Platform::Panels::clearResponders();
    }

    void runJobFile(const std::function<void()>& whileRunning = {})
    {
        m_alerts.clear();
        m_ends = 0;
        controller().addJobInfo(m_document, DestinationInfo(), std::nullopt, false, true);
        controller().addJobInfo(m_document, DestinationInfo(), std::nullopt, false, true);
        startJobs();
        if (whileRunning)
            whileRunning();
        ASSERT_TRUE(waitForEnd());
    }
    bool statusIs(const QString& key) const
    {
        auto* status = controller().window()->findChild<QLabel*>(u"_status"_s);
        return controller().isSending() && status && status->text() == BSLocalizedString(key);
    }

    QTemporaryDir m_target;
    QString m_chosen;
};

// A job file is all or nothing: a failure shows one alert, leaves no part of a job file, and an
// earlier file at the chosen path stays as it was.
TEST_F(JobFileFaultTest, AFailedJobFileLeavesNoPartAndKeepsTheEarlierFile)
{
    enum class FileFault { CannotGrow, NoFolder, DocumentShrinks };
    struct Case {
        const char* name;
        FileFault fault;
        QString title;
        QString reasonKey;
    };
    const Case cases[] = {
        {"a file that cannot grow", FileFault::CannotGrow, u"Can't create file"_s, u"fmtFailToCreateFile"_s},
        // The folder is missing rather than closed: permission bits do not stop the superuser.
        {"no folder to write into", FileFault::NoFolder, u"Can't create file"_s, u"fmtFailToCreateFile"_s},
        {"a document that shrinks while it is read", FileFault::DocumentShrinks, u"File not found"_s,
         u"fmtFailToOpenFile"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_document = makeFile(u"job.bin"_s, 8 * 1024 * 1024);
        const QString folder = c.fault == FileFault::NoFolder ? m_target.filePath(u"gone"_s) : m_target.path();
        m_chosen = QDir(folder).filePath(u"out.jbf"_s);
        if (c.fault != FileFault::NoFolder) {
            QFile old(m_chosen);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        if (c.fault == FileFault::CannotGrow) {
            const FileSizeLimit limit(256 * 1024);
            ASSERT_TRUE(limit.applied());
            runJobFile();
        } else if (c.fault == FileFault::DocumentShrinks) {
            runJobFile([&] {
                ASSERT_TRUE(QTest::qWaitFor([&] { return statusIs(u"strSaveRawData"_s); }, kRunLimitMs));
                ASSERT_TRUE(QFile::resize(m_document, 4096));
            });
        } else {
            runJobFile();
        }
        ASSERT_EQ(m_alerts.size(), 1u);
        EXPECT_EQ(m_alerts[0].messageText, BSLocalizedString(c.title));
        const QString path = c.fault == FileFault::DocumentShrinks ? m_document : m_chosen;
        EXPECT_EQ(m_alerts[0].informativeText,
                  Platform::cocoaFormat(BSLocalizedString(u"Exception: %@"_s),
                                        Platform::cocoaFormat(BSLocalizedString(c.reasonKey), path)));
        const QStringList left = QDir(m_target.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(left, c.fault == FileFault::NoFolder ? QStringList() : QStringList{u"out.jbf"_s});
        EXPECT_EQ(contents(m_chosen), c.fault == FileFault::NoFolder ? QByteArray() : QByteArray("old"));
        QTest::qWait(300);
        EXPECT_EQ(m_ends, 1);
        EXPECT_EQ(controller().jobCount(), 0);
        QFile::remove(m_chosen);
    }
}

} // namespace
