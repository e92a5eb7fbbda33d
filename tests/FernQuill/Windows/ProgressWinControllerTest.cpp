/*
 * Runs the shared send queue over HTTP against a simulated print server, then compares the
 * commands, request bytes, alerts and saved job files with what a run should leave. A test adds
 * jobs, may set a scenario on the simulator, and starts the queue; the Qt event loop then turns
 * until the end callback raises m_ends. The queue controller outlives the individual tests, so
 * teardown waits until it is idle and expects no jobs left. A test that waits for a second run
 * sets m_ends back to 0 first, because the wait ends at once on a positive count.
 */
#include "FernQuill/Windows/ProgressWinController.h"

#include "Common/AppUtil.h"
#include "Platform/Alert.h"
#include "Platform/Bundle.h"
#include "Platform/CocoaFormat.h"
#include "Platform/HttpStream.h"
#include "Platform/Panels.h"
#include "Platform/SystemInfo.h"
#include "Platform/UserDefaults.h"
#include "PrintServerSim.h"
#include "PrintTo.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;
using Platform::AlertRequest;
using Platform::HttpStream;

namespace {

constexpr qint64 kMiB = 1024 * 1024;
// Upper bound for one wait. QTest::qWaitFor returns as soon as its condition holds, so the
// generous value costs time only when a test fails.
constexpr int kRunLimitMs = 60'000;

// Four bytes, lowest first, whatever the byte order of the host: 61 becomes 3D 00 00 00.
QByteArray le32(quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    // The explicit length keeps zero bytes, where a C string would end.
    return QByteArray(bytes, 4);
}

// The queue against the simulator, with the alert and panel seams answering, short limits and a
// fixed login name and client version.
class ProgressWinControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_sim.start()) << m_sim.errorString().toStdString();
        setLimits(10'000, 5'000);
        // Stands in for the user. m_answer is read when the alert comes up, so a test may change
        // it any time before that.
        Platform::Alert::setResponder([this](const AlertRequest& request) {
            m_alerts.push_back(request);
            return m_answer;
        });
        // Both values show up in the FQ_START body, as JUN=tester and X_CLIENT=MacOS_X/6.1.0, so
        // they have to be fixed for exact comparison.
        Platform::SystemInfo::shared().setLoginName(u"tester"_s);
        Platform::SystemInfo::shared().setClientVersionText(u"6.1.0"_s);
    }
    void TearDown() override
    {
        // Comes before the responders are cleared: a run still going could raise an alert, and the
        // responders capture this fixture.
        EXPECT_TRUE(QTest::qWaitFor([] { return !controller().isSending(); }, kRunLimitMs));
        EXPECT_EQ(controller().jobCount(), 0);
        Platform::Alert::clearResponder();
        Platform::Panels::clearResponders();
    }

    static ProgressWinController& controller() { return ProgressWinController::sharedInstance(); }

    // Sets how long to wait for the first reply byte and for a stuck write. Starting from the
    // saved limits means a second call in one test does not build on the first.
    void setLimits(int firstDataMs, int writeStallMs)
    {
        HttpStream::Limits limits = m_savedLimits;
        limits.connectMs = 5'000;
        limits.writeStallMs = writeStallMs;
        limits.firstDataMs = firstDataMs;
        limits.idleMs = 2'000;
        HttpStream::setDefaultLimits(limits);
    }

    // Writes size pseudo-random bytes. The seed is the size, so equal sizes give equal contents in
    // each run, and a piece sent twice or out of place shows up in a comparison. Size 0 leaves an
    // empty file.
    QString makeFile(const QString& name, qint64 size)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray block(kMiB, '\0');
        QRandomGenerator random{quint32(size)};
        for (qint64 left = size; left > 0; left -= block.size()) {
            // fillRange counts 32-bit words, hence the division by four.
            random.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            // The last block is cut to what is left: for 1000 bytes the loop runs once, writes
            // 1000 and takes left below zero.
            file.write(block.constData(), std::min<qint64>(left, block.size()));
        }
        return path;
    }

    // A file that can't be opened reads as empty, so this alone does not tell a missing file from
    // an empty one.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The simulator's host and port travel in the zone field and the printer name in the object
    // field.
    DestinationInfo destination(const QString& printer = u"Sample"_s) const
    {
        DestinationInfo info;
        info.setNbpZone(m_sim.hostPort());
        info.setNbpObject(printer);
        return info;
    }

    // With toFile the job asks for a save path and writes a job file there; otherwise it goes to
    // the simulator.
    void addJob(const QString& path, bool toFile = false, const QString& printer = u"Sample"_s)
    {
        controller().addJobInfo(path, destination(printer), std::nullopt, false, toFile);
    }

    // Starts the queue; with a wait, returns once the end callback has run.
    void startJobs(bool wait = true)
    {
        controller().startJobs([this](ProgressWinController&) { ++m_ends; });
        if (wait)
            waitForEnd();
    }
    // A failed ASSERT here leaves only this helper; the calling test carries on with its own
    // checks.
    void waitForEnd()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_ends > 0; }, kRunLimitMs));
    }

    // Takes the second space-separated field of each log line, since section counts from 0. The
    // log grows for the whole test, so later runs have to skip the earlier entries.
    QStringList commands() const
    {
        QStringList result;
        for (const QString& line : m_sim.commandLog())
            result << line.section(u' ', 1, 1);
        return result;
    }

    // The start of request n's body (the text part of an FQ_IMAGE body and a little more).
    QByteArray bodyStart(int n, qint64 bytes = 512) const
    {
        // Request numbers start at 1 and are padded to four digits: request 5 is read from
        // requests/0005.raw.
        QFile file(
            QDir(m_sim.storeDir()).filePath(u"requests/"_s + QString::number(n).rightJustified(4, u'0') + u".raw"_s));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Reads just the front of the file, because a request can hold 20 MiB. The 4096 extra
        // bytes leave room for the headers.
        const QByteArray start = file.read(4096 + bytes);
        const qsizetype end = start.indexOf("\r\n\r\n");
        return end < 0 ? QByteArray() : start.mid(end + 4, bytes);
    }
    // Value of one header, or empty when it is absent. The match spans the line break before the
    // name and the colon and space after it, four characters beyond the name: for Content-Length
    // the value starts 18 bytes after the match.
    QByteArray header(int n, const QByteArray& name) const
    {
        const QByteArray head = m_sim.request(n).left(4096);
        const qsizetype at = head.indexOf("\r\n" + name + ": ");
        return at < 0 ? QByteArray()
                      : head.mid(at + name.size() + 4, head.indexOf("\r\n", at + 2) - at - name.size() - 4);
    }

    // Clicks the real button, so the path from the window to the queue is tested too.
    void clickCancel()
    {
        auto* button = controller().window()->findChild<QPushButton*>(u"_cancelButton"_s);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QTemporaryDir m_dir;
    PrintServerSim m_sim;
    // Copied when the fixture is constructed, before SetUp changes the defaults.
    HttpStream::Limits m_savedLimits = HttpStream::defaultLimits();
    std::vector<AlertRequest> m_alerts;
    // The first button is Abort in the question that Cancel brings up, so a test that wants to go
    // on has to set the second.
    int m_answer = Platform::NSAlertFirstButtonReturn;
    int m_ends = 0;
};

TEST_F(ProgressWinControllerTest, ASmallDocumentGoesOutAsOneJobSession)
{
    const QString path = makeFile(u"small.bin"_s, 1000);
    addJob(path);
    startJobs();
    EXPECT_EQ(commands(), (QStringList{u"FQ_ISSTART"_s, u"FQ_START"_s, u"FQ_IMAGE"_s, u"FQ_END"_s}));
    const QByteArray document = contents(path);
    // Entry n - 1 belongs to request n. The document follows X_FILEDATA= as raw bytes, without
    // form encoding.
    const QByteArray bodies[] = {
        "X_PROTOCOL=140&X_COMMAND=FQ_ISSTART&X_PRINTER=Sample",
        "X_PROTOCOL=140&X_COMMAND=FQ_START&X_PRINTER=Sample&X_CLIENT=MacOS_X/6.1.0&JJN=small.bin&JUN=tester",
        "X_PROTOCOL=140&X_COMMAND=FQ_IMAGE&X_SESSION=1&X_FILEPOS=0&X_FILESIZE=1000&X_FILEDATA=" + document,
        "X_PROTOCOL=140&X_COMMAND=FQ_END&X_SESSION=1",
    };
    for (int n = 1; n <= 4; ++n) {
        const QByteArray& body = bodies[n - 1];
        // 4096 is more than the longest of these bodies, so the whole body is compared and extra
        // bytes at its end would fail.
        EXPECT_EQ(bodyStart(n, 4096), body) << n;
        EXPECT_EQ(header(n, "Content-Length"), QByteArray::number(body.size())) << n;
    }
    EXPECT_EQ(m_sim.jobFile(1, u"document"_s), document);
    EXPECT_EQ(m_sim.jobFile(1, u"end"_s), "FQ_END");
    EXPECT_TRUE(m_alerts.empty());
    EXPECT_EQ(m_ends, 1);
    EXPECT_FALSE(controller().window()->isVisible());
    EXPECT_TRUE(Platform::UserDefaults::standardUserDefaults().frameForAutosaveName(u"ProgressWindow"_s));
}

// A piece shorter than 20 MiB marks the end of the document. An exact multiple therefore needs one
// more, empty piece: 20 MiB goes as 20 MiB at offset 0 and 0 bytes at offset 20 MiB. An empty
// document still sends one piece.
TEST_F(ProgressWinControllerTest, DocumentsGoInPiecesOfTwentyMebibytesEndingWithAShortOne)
{
    struct Case {
        qint64 size;
        std::vector<std::pair<qint64, qint64>> pieces; // offset, length
    };
    const Case cases[] = {
        {0, {{0, 0}}},
        {20 * kMiB, {{0, 20 * kMiB}, {20 * kMiB, 0}}},
        {40 * kMiB + 7, {{0, 20 * kMiB}, {20 * kMiB, 20 * kMiB}, {40 * kMiB, 7}}},
    };
    // The simulator lives as long as the test, so its session numbers run on across the cases.
    int session = 0;
    for (const Case& c : cases) {
        m_ends = 0;
        const int firstRequest = m_sim.requestCount() + 1;
        const QString path = makeFile(u"doc"_s + QString::number(c.size), c.size);
        addJob(path);
        startJobs();
        ++session;
        // Skips FQ_ISSTART and FQ_START: in the first case the run begins at request 1 and its
        // first piece is request 3.
        int n = firstRequest + 2;
        for (const auto& [offset, length] : c.pieces) {
            const QByteArray expected = "X_PROTOCOL=140&X_COMMAND=FQ_IMAGE&X_SESSION=" + QByteArray::number(session) +
                                        "&X_FILEPOS=" + QByteArray::number(offset) +
                                        "&X_FILESIZE=" + QByteArray::number(length) + "&X_FILEDATA=";
            // Checks only the text fields of a piece; the joined document is compared below.
            EXPECT_EQ(bodyStart(n, expected.size()), expected) << c.size;
            ++n;
        }
        EXPECT_EQ(commands().mid(firstRequest - 1).count(u"FQ_IMAGE"_s), qsizetype(c.pieces.size())) << c.size;
        EXPECT_EQ(commands().last(), u"FQ_END"_s) << c.size;
        // EXPECT_TRUE on the comparison keeps a failure from printing megabytes of bytes.
        EXPECT_TRUE(m_sim.jobFile(session, u"document"_s) == contents(path)) << c.size;
        QFile::remove(path);
    }
    EXPECT_TRUE(m_alerts.empty());
}

TEST_F(ProgressWinControllerTest, QueuedJobsRunOneAfterTheOtherAndTheEndCallbackRunsOnce)
{
    addJob(makeFile(u"one.bin"_s, 10));
    addJob(makeFile(u"two.bin"_s, 20), false, u"R&D"_s);
    m_sim.setScenario(u"printers"_s, u"SMP01Sample,SMP01R&D"_s);
    startJobs();
    EXPECT_EQ(commands(), (QStringList{u"FQ_ISSTART"_s, u"FQ_START"_s, u"FQ_IMAGE"_s, u"FQ_END"_s, u"FQ_ISSTART"_s,
                                       u"FQ_START"_s, u"FQ_IMAGE"_s, u"FQ_END"_s}));
    // A bare ampersand would end the form field, so it must arrive as %26. Each job makes four
    // requests, which puts the second job's first one at 5.
    EXPECT_EQ(bodyStart(5), "X_PROTOCOL=140&X_COMMAND=FQ_ISSTART&X_PRINTER=R%26D");
    EXPECT_EQ(m_sim.jobFile(2, u"document"_s).size(), 20);
    // Gives a surplus end callback time to arrive before the count is checked.
    QTest::qWait(400);
    EXPECT_EQ(m_ends, 1);
    // Adding 10 tells the two callbacks apart: a call from this start would make the count 11, a
    // repeated old one 2.
    controller().startJobs([this](ProgressWinController&) { m_ends += 10; });
    QTest::qWait(300);
    EXPECT_EQ(m_ends, 1) << "an empty queue starts nothing and ends nothing";
}

TEST_F(ProgressWinControllerTest, AbortDuringDataCancelsTheSessionAndDropsTheJobsBehind)
{
    // Holding back the reply to the piece keeps the job in its data phase while the click is
    // handled.
    m_sim.setScenario(u"FQ_IMAGE.delay-ms"_s, u"800"_s);
    addJob(makeFile(u"big.bin"_s, 40 * kMiB));
    addJob(makeFile(u"behind.bin"_s, 10));
    startJobs(false);
    ASSERT_TRUE(QTest::qWaitFor([this] { return commands().contains(u"FQ_IMAGE"_s); }, kRunLimitMs));
    EXPECT_TRUE(controller().window()->isVisible());
    clickCancel();
    waitForEnd();
    ASSERT_EQ(m_alerts.size(), 1u);
    EXPECT_EQ(m_alerts[0].messageText, QString());
    EXPECT_EQ(m_alerts[0].informativeText, BSLocalizedString(u"msgAbortSend"_s));
    EXPECT_EQ(m_alerts[0].buttons, (QStringList{BSLocalizedString(u"Abort"_s), BSLocalizedString(u"Continue"_s)}));
    // Uncancelled, 40 MiB would take three pieces, and the second job would add another
    // FQ_ISSTART. One piece and one FQ_CANCEL show that both were dropped.
    EXPECT_EQ(commands(), (QStringList{u"FQ_ISSTART"_s, u"FQ_START"_s, u"FQ_IMAGE"_s, u"FQ_CANCEL"_s}));
    EXPECT_EQ(bodyStart(4), "X_PROTOCOL=140&X_COMMAND=FQ_CANCEL&X_SESSION=1");
    EXPECT_EQ(m_sim.jobFile(1, u"end"_s), "FQ_CANCEL");
    auto* bar = controller().window()->findChild<QProgressBar*>(u"_progressBar"_s);
    EXPECT_LT(bar->value(), bar->maximum()) << "a cancelled job does not fill the bar";
    EXPECT_FALSE(controller().window()->findChild<QPushButton*>(u"_cancelButton"_s)->isEnabled());
}

// The question about aborting must not disturb the transfer behind it. The document is one byte
// over 20 MiB, so a second piece still has to follow after the click.
TEST_F(ProgressWinControllerTest, ContinueLeavesTheJobRunning)
{
    m_sim.setScenario(u"FQ_IMAGE.delay-ms"_s, u"500"_s);
    m_answer = Platform::NSAlertSecondButtonReturn;
    addJob(makeFile(u"big.bin"_s, 20 * kMiB + 1));
    startJobs(false);
    ASSERT_TRUE(QTest::qWaitFor([this] { return commands().contains(u"FQ_IMAGE"_s); }, kRunLimitMs));
    clickCancel();
    waitForEnd();
    EXPECT_EQ(m_alerts.size(), 1u);
    EXPECT_EQ(commands(), (QStringList{u"FQ_ISSTART"_s, u"FQ_START"_s, u"FQ_IMAGE"_s, u"FQ_IMAGE"_s, u"FQ_END"_s}));
}

// Each row changes one simulator setting and lists the commands that may reach the log. A failure
// while the session is being opened sends no FQ_CANCEL, one during the data does, and a refused
// FQ_END does not. The dropped image request is absent from its list because it breaks off before
// it is logged.
TEST_F(ProgressWinControllerTest, EachServerFailureShowsItsAlertAndDropsTheJobsBehind)
{
    struct Case {
        const char* name;
        QString key;
        QString value;
        QString title;
        QString reason;
        QStringList commands;
    };
    const QString httpError = u"Http Error"_s;
    const QString isStart = u"FQ_ISSTART"_s, start = u"FQ_START"_s, image = u"FQ_IMAGE"_s, end = u"FQ_END"_s,
                  cancel = u"FQ_CANCEL"_s;
    const Case cases[] = {
        {"unknown printer", u"FQ_ISSTART.result"_s, u"3"_s, httpError, u"msgHttpInvalidPrinter"_s, {isStart}},
        {"invalid printer", u"FQ_ISSTART.result"_s, u"2"_s, httpError, u"msgHttpInvalidPrinter"_s, {isStart}},
        {"server error", u"FQ_ISSTART.result"_s, u"1"_s, httpError, u"msgHttpServerError"_s, {isStart}},
        {"printer unreachable",
         u"FQ_ISSTART.isstart"_s,
         u"0"_s,
         httpError,
         u"msgCouldNotConnectToPrinter"_s,
         {isStart}},
        {"no connection", u"close-on-accept"_s, u"1"_s, httpError, u"msgHttpNetworkError"_s, {}},
        {"start answers late",
         u"FQ_START.delay-ms"_s,
         u"2500"_s,
         u"Time Error"_s,
         u"msgTimeOutError"_s,
         {isStart, start}},
        {"start answers 500", u"FQ_START.status"_s, u"500"_s, httpError, u"msgHttpNetworkError"_s, {isStart, start}},
        {"start refused", u"FQ_START.result"_s, u"1"_s, httpError, u"msgHttpServerError"_s, {isStart, start}},
        {"image refused",
         u"FQ_IMAGE.result"_s,
         u"1"_s,
         httpError,
         u"msgHttpServerError"_s,
         {isStart, start, image, cancel}},
        {"image answers late",
         u"FQ_IMAGE.delay-ms"_s,
         u"2500"_s,
         u"Time Error"_s,
         u"msgTimeOutError"_s,
         {isStart, start, image, cancel}},
        {"image dropped",
         u"drop-after-request-bytes"_s,
         u"600"_s,
         httpError,
         u"msgHttpNetworkError"_s,
         {isStart, start, cancel}},
        {"end refused", u"FQ_END.result"_s, u"1"_s, httpError, u"msgHttpServerError"_s, {isStart, start, image, end}},
    };
    // The late replies take 2500 ms, well past this limit of 1000 ms.
    setLimits(1'000, 5'000);
    const QString path = makeFile(u"doc.bin"_s, 1000);
    for (const Case& c : cases) {
        // Without this, the settings of earlier rows would stay in force and hide which one caused
        // the failure.
        m_sim.clearScenario();
        m_sim.setScenario(c.key, c.value);
        const qsizetype before = commands().size();
        m_alerts.clear();
        m_ends = 0;
        addJob(path);
        // The second job is there to be dropped: if the queue went on, its commands would follow
        // in the log.
        addJob(path);
        startJobs();
        EXPECT_EQ(commands().mid(before), c.commands) << c.name;
        // Has to stop the test on a mismatch, as the next checks index the first alert.
        ASSERT_EQ(m_alerts.size(), 1u) << c.name;
        EXPECT_EQ(m_alerts[0].messageText, BSLocalizedString(c.title)) << c.name;
        EXPECT_EQ(m_alerts[0].informativeText,
                  Platform::cocoaFormat(BSLocalizedString(u"Exception: %@"_s), BSLocalizedString(c.reason)))
            << c.name;
    }
}

// Unlike the failures above, this one ends only its own job. Both jobs ask, both show an alert,
// and no session is opened.
TEST_F(ProgressWinControllerTest, APrinterThatIsNotReadyEndsItsJobQuietlyAndTheQueueGoesOn)
{
    m_sim.setScenario(u"FQ_ISSTART.isstart"_s, u"2"_s);
    addJob(makeFile(u"a.bin"_s, 10));
    addJob(makeFile(u"b.bin"_s, 10));
    startJobs();
    EXPECT_EQ(commands(), (QStringList{u"FQ_ISSTART"_s, u"FQ_ISSTART"_s}));
    ASSERT_EQ(m_alerts.size(), 2u);
    EXPECT_EQ(m_alerts[1].messageText, BSLocalizedString(u"Http Error"_s));
    EXPECT_EQ(m_alerts[1].informativeText, BSLocalizedString(u"msgPrinterNotReady"_s));
}

// A missing file can be queued; it is noticed when the job runs, and the end callback still comes.
TEST_F(ProgressWinControllerTest, AMissingDocumentFailsBeforeAnyRequest)
{
    const QString path = m_dir.filePath(u"gone.pdf"_s);
    addJob(path);
    startJobs();
    EXPECT_TRUE(commands().isEmpty());
    ASSERT_EQ(m_alerts.size(), 1u);
    EXPECT_EQ(m_alerts[0].messageText, BSLocalizedString(u"File not found"_s));
    EXPECT_TRUE(m_alerts[0].informativeText.contains(path));
}

// The body stops for 1500 ms after 1 MiB. That exceeds the reply limit of 800 ms but not the write
// limit of 5000 ms, so the job succeeds only if the reply clock starts after the last body byte.
TEST_F(ProgressWinControllerTest, TheReplyLimitCountsFromTheEndOfTheBodyAndAStalledBodyFails)
{
    setLimits(800, 5'000);
    m_sim.setScenario(u"stall-after-request-bytes"_s, QString::number(kMiB));
    m_sim.setScenario(u"stall-for-ms"_s, u"1500"_s);
    const QString path = makeFile(u"doc.bin"_s, 20 * kMiB + 1);
    addJob(path);
    startJobs();
    EXPECT_TRUE(m_alerts.empty()) << "a slow body is no late reply";
    EXPECT_TRUE(m_sim.jobFile(1, u"document"_s) == contents(path));

    m_ends = 0;
    // Now the write limit is the one to trip, and the session has to be cancelled.
    setLimits(800, 300);
    m_sim.setScenario(u"stall-for-ms"_s, u"0"_s);
    addJob(path);
    startJobs();
    ASSERT_EQ(m_alerts.size(), 1u);
    EXPECT_TRUE(m_alerts[0].informativeText.contains(BSLocalizedString(u"msgTimeOutError"_s)));
    // The first run logged five commands, two of them pieces, so the second run begins at index 5.
    EXPECT_EQ(commands().mid(5), (QStringList{u"FQ_ISSTART"_s, u"FQ_START"_s, u"FQ_CANCEL"_s}));
}

// ---------------- job files ----------------

class JobFileTest : public ProgressWinControllerTest {
protected:
    void SetUp() override
    {
        ProgressWinControllerTest::SetUp();
        ASSERT_TRUE(m_target.isValid());
        // The choice is read when the panel is asked for; std::nullopt stands for a user who
        // cancels.
        Platform::Panels::setSaveResponder([this](const Platform::SavePanelRequest& request) {
            m_panels.push_back(request);
            return m_chosen;
        });
        m_chosen = m_target.filePath(u"out.jbf"_s);
    }

    // Builds three records, each with a header of three 32-bit numbers, the second being the
    // payload length, then the payload. The 61 is the length of the identity text. For an empty
    // doc0.bin the file has 73 + 36 + 12 = 121 bytes: the document record remains, with length 0.
    QByteArray expectedJobFile(const QByteArray& document, const QByteArray& name)
    {
        const QByteArray identity = "I am FernQuill(MacOS X). SaveJob method (format version=4.0).";
        const QByteArray options = "JJN=" + name + "\t\tJUN=tester";
        return le32(10001) + le32(61) + le32(4096) + identity + le32(10007) + le32(quint32(options.size())) +
               le32(4096) + options + le32(10005) + le32(quint32(document.size())) + le32(4096) + document;
    }

    // Kept apart from the source documents, so a listing shows just what saving left behind.
    QTemporaryDir m_target;
    std::optional<QString> m_chosen;
    std::vector<Platform::SavePanelRequest> m_panels;
};

TEST_F(JobFileTest, WritesTheRecordsAndTheDocumentByteForByte)
{
    // One size that is no multiple of 4096, one that is, and an empty document. The later runs
    // replace the job file of the run before.
    for (const qint64 size : {10'000LL, 8192LL, 0LL}) {
        m_ends = 0;
        const QString name = u"doc"_s + QString::number(size) + u".bin"_s;
        const QString path = makeFile(name, size);
        addJob(path, true);
        startJobs();
        EXPECT_TRUE(contents(*m_chosen) == expectedJobFile(contents(path), name.toLatin1())) << size;
        EXPECT_EQ(QDir(m_target.path()).entryList(QDir::Files), QStringList{u"out.jbf"_s}) << size;
    }
    ASSERT_EQ(m_panels.size(), 3u);
    EXPECT_TRUE(m_panels[0].fileName.startsWith(u"doc10000.bin_"_s));
    EXPECT_TRUE(m_panels[0].fileName.endsWith(u".jbf"_s));
    EXPECT_TRUE(m_alerts.empty());
    EXPECT_TRUE(commands().isEmpty());
}

TEST_F(JobFileTest, AbortLeavesNoJobFileBehind)
{
    addJob(makeFile(u"big.bin"_s, 48 * kMiB), true);
    startJobs(false);
    auto* status = controller().window()->findChild<QLabel*>(u"_status"_s);
    // Waits for the status text of the writing phase, so that the click lands while the document
    // is being copied.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return controller().isSending() && status->text() == BSLocalizedString(u"strSaveRawData"_s); },
        kRunLimitMs));
    clickCancel();
    waitForEnd();
    EXPECT_EQ(m_alerts.size(), 1u);
    // Hidden files are listed too, so a temporary file with a leading dot would also count.
    EXPECT_TRUE(QDir(m_target.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// The existing file must survive a job that fails, which rules out truncating it before the
// document has been opened.
TEST_F(JobFileTest, AFailureKeepsAFileItDidNotReplace)
{
    QFile old(*m_chosen);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    addJob(m_dir.filePath(u"gone.pdf"_s), true);
    startJobs();
    ASSERT_EQ(m_alerts.size(), 1u);
    EXPECT_EQ(m_alerts[0].messageText, BSLocalizedString(u"File not found"_s));
    EXPECT_EQ(contents(*m_chosen), "old");
}

// A link at the chosen path, to a file or to nowhere, is replaced by the job file; what it points
// to is never written through.
TEST_F(JobFileTest, ALinkAtTheChosenPathIsReplacedNotWrittenThrough)
{
    const QString victim = m_dir.filePath(u"victim"_s);
    QFile precious(victim);
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.write("precious");
    precious.close();
    for (const QString& target : {victim, m_dir.filePath(u"nowhere"_s)}) {
        SCOPED_TRACE(target.toStdString());
        m_ends = 0;
        // QFile::link fails if the path is taken, and the second round finds the job file of the
        // first there.
        QFile::remove(*m_chosen);
        ASSERT_TRUE(QFile::link(target, *m_chosen));
        const QString path = makeFile(u"doc.bin"_s, 100);
        addJob(path, true);
        startJobs();
        EXPECT_TRUE(m_alerts.empty());
        EXPECT_FALSE(QFileInfo(*m_chosen).isSymLink());
        EXPECT_TRUE(contents(*m_chosen) == expectedJobFile(contents(path), "doc.bin"));
        EXPECT_EQ(contents(victim), "precious");
        // Writing through the dangling link would have created this file.
        EXPECT_FALSE(QFile::exists(m_dir.filePath(u"nowhere"_s)));
    }
}

// One panel for two jobs shows that refusing the first drops the second unasked. startJobs waits,
// so the test also needs the end callback.
TEST_F(JobFileTest, RefusingTheSavePanelDropsTheQueueAndStillEnds)
{
    m_chosen = std::nullopt;
    addJob(makeFile(u"a.bin"_s, 10), true);
    addJob(makeFile(u"b.bin"_s, 10), true);
    startJobs();
    EXPECT_EQ(m_panels.size(), 1u);
    EXPECT_EQ(controller().jobCount(), 0);
    EXPECT_FALSE(controller().isSending());
}

// ---------------- the window ----------------

TEST(ProgressWindowTest, CaptionsAreLocalisedAndTheBarShowsFilesBeyondTwoGibibytes)
{
    Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
    QWidget* window = ProgressWinController::sharedInstance().window();
    // The queue hands the task's captions and progress to its window.
    JobQueue& controller = JobQueue::sharedInstance();
    EXPECT_EQ(window->findChild<QLabel*>(u"_titleFileName"_s)->text(), BSLocalizedString(u"File"_s) + u": "_s);
    EXPECT_EQ(window->findChild<QLabel*>(u"_titleStatus"_s)->text(), BSLocalizedString(u"Status"_s) + u": "_s);
    controller.setCaption(u"/some/folder/report.pdf"_s, TaskController::kCaptionFile);
    EXPECT_EQ(window->findChild<QLabel*>(u"_fileName"_s)->text(), u"report.pdf"_s);
    auto* bar = window->findChild<QProgressBar*>(u"_progressBar"_s);
    controller.setProgressIndeterminate(false);
    controller.setProgressAnimation(false);
    // 3 GiB is 3221225472, above the 2147483647 that the int range of QProgressBar can hold. The
    // values must be scaled, so the test compares the ratio, about 0.495, and not the numbers.
    const double length = 3.0 * 1024 * 1024 * 1024;
    controller.setProgressMax(length * 1.01);
    controller.setProgress(length / 2);
    EXPECT_NEAR(double(bar->value()) / bar->maximum(), 0.5 / 1.01, 0.001);
    controller.setProgressIndeterminate(true);
    controller.setProgressAnimation(true);
    EXPECT_EQ(bar->maximum(), 0) << "busy";
}

} // namespace
