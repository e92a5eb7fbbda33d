// The launcher as a process, started from its built bundle (start, termination signal, the
// hand-over of a second launch), and Next's hand-over to a real printing application.
#include "AppProcessTest.h"
#include "Common/AppPreference.h"
#include "Common/PreferenceKeys.h"
#include "FernSpindle/FernSpindleController.h"
#include "FernSpindle/LauncherKeys.h"
#include "LauncherBundle.h"
#include "LogCapture.h"
#include "Platform/Bundle.h"
#include "Platform/Panels.h"
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"
#include "PrintServerSim.h"
#include "PrintTo.h"
#include "SampleDocument.h"
#include "ScopedEnv.h"
#include "tools/support/ProcessScan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Limit for one wait, not for a whole test; launch() also takes it as the time a started product
// gets.
constexpr int kWaitMs = 30'000;

QString launcherExecutable()
{
    return QStringLiteral(FERN_LAUNCHER_BUNDLE) + u"/Contents/MacOS/FernSpindle"_s;
}

class FernSpindleAppTest : public AppProcessTest {
protected:
    // The base class ends first. The list files are removed last, after the products that may read
    // them have been killed; they lie in /var/tmp, where m_dir does not clean up.
    void TearDown() override
    {
        AppProcessTest::TearDown();
        // Each was started on this test's behalf and is known by its id.
        for (const pid_t pid : m_otherPids)
            ::kill(pid, SIGKILL);
        for (const QString& path : m_listFiles)
            QFile::remove(path);
    }

    QString logText() const { return m_log.lines().join(u'\n'); }

    QTemporaryDir m_dir;
    // Products started by the launcher code rather than by start(). An id has to leave this list
    // once its process is known to be gone, or TearDown would kill whatever process has the number
    // by then.
    std::vector<pid_t> m_otherPids;
    QStringList m_listFiles;
};

TEST_F(FernSpindleAppTest, TheLauncherShowsItsWindowAndQuitsOnTheTerminationSignal)
{
    QProcess& launcher = start(launcherExecutable());
    ASSERT_TRUE(waitForLine(LauncherKeys::kLogWindowShown)) << logText().toStdString();
    ASSERT_TRUE(waitForLine(LauncherKeys::kLogListening));
    EXPECT_EQ(launcher.state(), QProcess::Running) << "the launcher stays until it is told to go";
    ::kill(pid_t(launcher.processId()), SIGTERM);
    ASSERT_TRUE(waitForExit(launcher));
    // A process killed by the default action of SIGTERM would be reported as CrashExit, so a
    // normal exit with code 0 shows that the launcher handled the signal.
    EXPECT_EQ(launcher.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(launcher.exitCode(), 0);
}

TEST_F(FernSpindleAppTest, ASecondLaunchHandsItsPathsToTheFirst)
{
    QProcess& first = start(launcherExecutable());
    // The first copy has to be listening before the second starts; otherwise the second would find
    // nobody to hand its path to.
    ASSERT_TRUE(waitForLine(LauncherKeys::kLogListening)) << logText().toStdString();
    QProcess& second = start(launcherExecutable(), {writeSampleDocument(m_dir, u"a.pdf"_s)});
    ASSERT_TRUE(waitForExit(second));
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(waitForLine(u"application:openFiles: 1 path(s)"_s)) << logText().toStdString();
    // The log covers both copies, so one line in total means that only the first opened a window.
    EXPECT_EQ(countLines(LauncherKeys::kLogWindowShown), 1) << "the second copy showed no window";
    EXPECT_EQ(first.state(), QProcess::Running);
    ::kill(pid_t(first.processId()), SIGTERM);
    EXPECT_TRUE(waitForExit(first));
}

// Next in a controller of this process, on a launcher bundle whose products are the built
// Sample product and stand-ins of the test's own.
class FernSpindleHandOverTest : public FernSpindleAppTest {
protected:
    // The simulator starts before the destination is saved because its host and port are part of
    // the saved text. List and index are stored under keys ending in the same product code, SMP01,
    // and index 0 picks the single entry just written.
    void SetUp() override
    {
        ASSERT_TRUE(m_bundle.isValid());
        ASSERT_TRUE(m_bundle.linkApplication(u"Sample"_s, QStringLiteral(FERN_SAMPLE_BUNDLE)));
        ASSERT_TRUE(m_sim.start()) << m_sim.errorString().toStdString();
        const QString key = PreferenceKeys::kDestinationsHttp + u"SMP01"_s;
        AppPreference::sharedInstance().saveDestinationInfoList(
            {*DestinationInfo::destinationInfoWithString(m_sim.hostPort() + u"\thttp\tSample\t3\t0\tFrom launcher"_s)},
            key);
        Platform::UserDefaults::standardUserDefaults().setObject(0,
                                                                 PreferenceKeys::kDestinationsHttpIndex + u"SMP01"_s);
    }

    // Calls the controller's start-up steps in order, then sets the limit, then adds the
    // documents. Preferences that a test wants the controller to start with must be written before
    // this call.
    std::unique_ptr<FernSpindleController> launch(const QStringList& documents, int launchMs = kWaitMs)
    {
        // The callback counts instead of ending the test process: 1 after a completed hand-over, 0
        // when the launcher stays open.
        auto controller = std::make_unique<FernSpindleController>([this] { ++m_terminated; });
        controller->awakeFromNib();
        controller->applicationWillFinishLaunching();
        HandOver::Limits limits;
        limits.launchMs = launchMs;
        controller->setHandOverLimits(limits);
        for (const QString& document : documents) {
            // The open panel is answered once per document, each time by a new responder. It
            // copies the path because it stays installed after the loop has moved on.
            Platform::Panels::setOpenResponder([document](const Platform::OpenPanelRequest&) {
                return std::optional<QStringList>(QStringList{document});
            });
            controller->chooseFiles();
        }
        return controller;
    }

    // A product application that starts and never takes commands.
    void addHangingProduct()
    {
        // Hang is listed in products() for every test of this fixture, but its application exists
        // only after this call.
        const QString app = m_bundle.applicationPath(u"Hang"_s);
        ASSERT_TRUE(QDir().mkpath(app + u"/Contents/MacOS"_s));
        ASSERT_TRUE(Platform::PropertyList::writeFile(
            app + u"/Contents/Info.plist"_s,
            Platform::PlistDict{{u"CFBundleExecutable"_s, u"run"_s}, {u"CFBundleIdentifier"_s, u"org.test.hang"_s}}));
        QFile script(app + u"/Contents/MacOS/run"_s);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The shell writes its own process id and then becomes sleep through exec, which keeps the
        // id. The number in hang.pid is thus the one to kill, with no child left behind.
        script.write("#!/bin/sh\necho $$ > '" + QFile::encodeName(m_dir.filePath(u"hang.pid"_s)) +
                     "'\nexec sleep 30\n");
        // Closed before anything runs it: the text must be on disk, and Linux refuses to execute a
        // file that is open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Finds the list file by the script text in the log, as its name differs from run to run. Call
    // it straight after Next and before any ASSERT, so that TearDown can remove the file even when
    // the test stops early.
    void rememberListFile(const Platform::LogCapture& log)
    {
        for (const QString& line : log.lines()) {
            // The text up to and including the quote is 12 characters, which gives the + 12 below.
            // The path is cut at 45: its fixed beginning takes 30 and leaves 15 for the part that
            // varies. A longer or shorter name needs another number.
            const qsizetype at = line.indexOf(u"POSIX file \"/var/tmp/__QORA_PRINTER_LIST__"_s);
            if (at >= 0)
                m_listFiles << line.mid(at + 12, 45);
        }
    }

    // Sample comes first and Hang second, so a selected product index of 1 means Hang.
    static Platform::PlistDict products()
    {
        return {{u"3:0"_s, LauncherBundle::product(u"Sample"_s, u"SMP01"_s, u"Sample"_s)},
                {u"3:9"_s, LauncherBundle::product(u"Hang"_s, u"HANG1"_s, u"Hang"_s)}};
    }

    LauncherBundle m_bundle{products(), 0};
    PrintServerSim m_sim;
    int m_terminated = 0;
};

TEST_F(FernSpindleHandOverTest, NextDeliversTheDocumentsAndTheDestinationToTheRunningProduct)
{
    QProcess& quill = start(QStringLiteral(FERN_SAMPLE_BUNDLE) + u"/Contents/MacOS/FernQuill"_s);
    // Next must meet a product that already takes commands, or the test would go the way of
    // starting one.
    ASSERT_TRUE(waitForLine(u"###### FernQuill listening"_s)) << logText().toStdString();
    const auto controller = launch({writeSampleDocument(m_dir, u"a.pdf"_s)});
    ASSERT_TRUE(controller->nextButton()->isEnabled());
    // Begun right before the click, so that it holds the hand-over and not the launcher's start.
    Platform::LogCapture log;
    controller->clickedNextButton();
    rememberListFile(log);
    EXPECT_EQ(m_terminated, 1) << log.lines().join(u'\n').toStdString();
    ASSERT_EQ(m_listFiles.size(), 1) << log.lines().join(u'\n').toStdString();
    QFile list(m_listFiles.first());
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    // The file holds the destination exactly as SetUp saved it, with no line break at the end.
    EXPECT_EQ(list.readAll(), (m_sim.hostPort() + u"\thttp\tSample\t3\t0\tFrom launcher"_s).toUtf8());
    // The run opens with the list file first; the option window then asks the destination it
    // names, the simulator, for its server lists.
    EXPECT_TRUE(waitForLine(u"###### run started with 2 document(s)"_s)) << logText().toStdString();
    EXPECT_TRUE(waitForLine(u"###### option window shown"_s)) << logText().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_sim.soapLog().isEmpty(); }, kWaitMs))
        << "the destination of the list file was not asked; its log:\n"
        << logText().toStdString();
    ::kill(pid_t(quill.processId()), SIGTERM);
    EXPECT_TRUE(waitForExit(quill));
}

TEST_F(FernSpindleHandOverTest, NextStartsTheProductWithTheListFileAndTheDocuments)
{
    const auto controller = launch({writeSampleDocument(m_dir, u"a.pdf"_s)});
    Platform::LogCapture log;
    controller->clickedNextButton();
    rememberListFile(log);
    const QString quill = QStringLiteral(FERN_SAMPLE_BUNDLE) + u"/Contents/MacOS/FernQuill"_s;
    // The second argument is the environment entry that names this test's log. It keeps copies of
    // the product that belong to other runs out of the result.
    m_otherPids = processesStartedWith(quill, QByteArray(Platform::Log::kLogFileVariable) + '=' +
                                                  QFile::encodeName(m_log.path()));
    EXPECT_EQ(m_terminated, 1) << log.lines().join(u'\n').toStdString();
    ASSERT_EQ(m_otherPids.size(), 1u) << "one copy started";
    // Two documents for one chosen file: the list file counts as the other.
    EXPECT_TRUE(waitForLine(u"###### run started with 2 document(s)"_s)) << logText().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_sim.soapLog().isEmpty(); }, kWaitMs))
        << "the destination of the list file was not asked; its log:\n"
        << logText().toStdString();
    const pid_t started = m_otherPids.front();
    ::kill(started, SIGTERM);
    // This copy has no QProcess here to wait on, so its end is read from /proc, where the exe link
    // stops resolving once the process is gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(u"/proc/%1/exe"_s.arg(started)); }, kWaitMs));
    // Empty from here on, so TearDown does not signal an id that the system may have given away
    // again.
    m_otherPids.clear();
}

TEST_F(FernSpindleHandOverTest, TheLaunchersOwnBundleHandsTheSecondProductToItsOwnCopy)
{
    // The order counts: first the main bundle, then the reset of the shared defaults, and only
    // then the reference to them. All settings below are written after the switch.
    Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_LAUNCHER_BUNDLE));
    Platform::UserDefaults::resetStandardUserDefaults();
    Platform::UserDefaults& defaults = Platform::UserDefaults::standardUserDefaults();
    // Index 1 is the second product of the built launcher. Its code is checked as 00001 after the
    // launch, and the destination keys below have to end in that code.
    defaults.setObject(1, LauncherKeys::kSelectedProductIndex);
    AppPreference::sharedInstance().saveDestinationInfoList(
        {*DestinationInfo::destinationInfoWithString(m_sim.hostPort() + u"\thttp\tT10A\t3\t1\tTern desk"_s)},
        PreferenceKeys::kDestinationsHttp + u"00001"_s);
    defaults.setObject(0, PreferenceKeys::kDestinationsHttpIndex + u"00001"_s);
    const auto controller = launch({writeSampleDocument(m_dir, u"a.pdf"_s)});
    ASSERT_EQ(controller->selectedProductCode(), u"00001"_s);
    Platform::LogCapture log;
    controller->clickedNextButton();
    rememberListFile(log);
    const QByteArray logEntry = QByteArray(Platform::Log::kLogFileVariable) + '=' + QFile::encodeName(m_log.path());
    const QString resources = QStringLiteral(FERN_LAUNCHER_BUNDLE) + u"/Contents/Resources/"_s;
    m_otherPids = processesStartedWith(resources + u"VK FernHarbour for Tern.app/Contents/MacOS/FernQuill"_s, logEntry);
    EXPECT_EQ(m_terminated, 1) << log.lines().join(u'\n').toStdString();
    ASSERT_EQ(m_otherPids.size(), 1u) << "the second product's copy started";
    // The same search with the Sample's executable must find nothing, which rules out that both
    // products were started.
    EXPECT_TRUE(
        processesStartedWith(QStringLiteral(FERN_SAMPLE_BUNDLE) + u"/Contents/MacOS/FernQuill"_s, logEntry).empty())
        << "not the Sample's";
    EXPECT_TRUE(waitForLine(u"###### run started with 2 document(s)"_s)) << logText().toStdString();
    const pid_t started = m_otherPids.front();
    ::kill(started, SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(u"/proc/%1/exe"_s.arg(started)); }, kWaitMs));
    m_otherPids.clear();
}

TEST_F(FernSpindleHandOverTest, AProductThatNeverTakesTheDocumentsLeavesTheLauncherOpen)
{
    addHangingProduct();
    // Index 1 selects Hang, the product whose script only sleeps.
    Platform::UserDefaults::standardUserDefaults().setObject(1, LauncherKeys::kSelectedProductIndex);
    Platform::UserDefaults::standardUserDefaults().setObject(0, PreferenceKeys::kDestinationsHttpIndex + u"HANG1"_s);
    // The shortened limit for a started application to take commands.
    const auto controller = launch({writeSampleDocument(m_dir, u"a.pdf"_s)}, 500);
    ASSERT_TRUE(controller->nextButton()->isEnabled());
    Platform::LogCapture log;
    controller->clickedNextButton();
    rememberListFile(log);
    QFile pid(m_dir.filePath(u"hang.pid"_s));
    if (pid.open(QIODevice::ReadOnly))
        m_otherPids.push_back(pid_t(pid.readAll().trimmed().toInt()));
    // A failed hand-over must not end the launcher: its documents are kept and Next stays enabled,
    // so the user can try again.
    EXPECT_EQ(m_terminated, 0);
    // Checked in two halves because the name of the application stands between them.
    EXPECT_TRUE(log.contains(u"Error: The application "_s)) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(u"did not start in time."_s)) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(controller->filePathList().size(), 1) << "the documents stay";
    EXPECT_TRUE(controller->nextButton()->isEnabled());
}

// A virtual X server on a free display for the test's own: the printing application's windows
// are another process's, so Print can only be pressed as a person would, through the server.
class VirtualDisplay {
public:
    // The first of the two programs not found on the PATH, or nullopt when both are there. The
    // fixture skips its tests on a name.
    static std::optional<QString> missingProgram()
    {
        for (const QString& program : {u"Xvfb"_s, u"xdotool"_s}) {
            if (QStandardPaths::findExecutable(program).isEmpty())
                return program;
        }
        return std::nullopt;
    }

    ~VirtualDisplay()
    {
        // QProcess warns when it is destroyed with its program still running, so the server is
        // killed and given up to 5 s to go.
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished(5'000);
        }
    }

    // The server writes the display it took to its standard output.
    bool start()
    {
        // Keeps the server's error messages out of the stream from which the number is read.
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        // With -displayfd 1 the server picks a free display and writes its number and a line break
        // to standard output once it takes connections, so parallel runs do not compete for a
        // fixed number.
        m_server.start(u"Xvfb"_s,
                       {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1280x1024x24"_s, u"-nolisten"_s, u"tcp"_s});
        QByteArray number;
        // The number may arrive in pieces, hence the adding up until the line break. A server that
        // died also ends the wait with true, which is why the state is checked again at the end.
        // Output of "99\n" gives the display ":99".
        const bool ready = QTest::qWaitFor(
            [&] {
                number += m_server.readAllStandardOutput();
                return number.endsWith('\n') || m_server.state() == QProcess::NotRunning;
            },
            kWaitMs);
        bool numeric = false;
        number.trimmed().toInt(&numeric);
        m_display = u":"_s + QString::fromLatin1(number.trimmed());
        return ready && numeric && m_server.state() == QProcess::Running;
    }

    const QString& display() const { return m_display; }

    // xdotool's output on this display; nullopt when it failed.
    std::optional<QString> xdotool(const QStringList& arguments) const
    {
        // The display is set for this one process only, so the call does not depend on the
        // environment of the test.
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DISPLAY"_s, m_display);
        process.setProcessEnvironment(environment);
        process.start(u"xdotool"_s, arguments);
        if (!process.waitForFinished(10'000) || process.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // The printing application's shown windows.
    QStringList shownWindows() const
    {
        // The anchors demand the exact name. A failed call and a search without a match both come
        // out as an empty list, which suits callers that poll.
        return xdotool({u"search"_s, u"--onlyvisible"_s, u"--classname"_s, u"^FernQuill$"_s})
            .value_or(QString())
            .split(u'\n', Qt::SkipEmptyParts);
    }

    // The first shown window of the printing application that is not among the earlier ones (a
    // running copy shows its menu's window as well), once there is one.
    QString waitForWindow(const QStringList& earlier) const
    {
        // Stays empty when no new window came in time; callers have to test for that.
        QString window;
        const bool shown = QTest::qWaitFor(
            [&] {
                for (const QString& candidate : shownWindows()) {
                    if (!earlier.contains(candidate)) {
                        window = candidate;
                        return true;
                    }
                }
                return false;
            },
            kWaitMs);
        return shown ? window : QString();
    }

    // A click just inside the window's bottom-right corner, where the option window keeps Print.
    bool clickBottomRight(const QString& window) const
    {
        // Both stay 0 when the geometry could not be read, and the click is then refused. For the
        // lines WIDTH=600 and HEIGHT=400 the click lands at 576, 380, counted from the window's
        // own corner.
        int width = 0;
        int height = 0;
        for (const QString& line :
             xdotool({u"getwindowgeometry"_s, u"--shell"_s, window}).value_or(QString()).split(u'\n')) {
            if (line.startsWith(u"WIDTH="_s))
                width = line.mid(6).toInt();
            else if (line.startsWith(u"HEIGHT="_s))
                height = line.mid(7).toInt();
        }
        // Move and click go in one xdotool call, so they run one after the other at the same
        // place.
        return width > 0 && height > 0 &&
               xdotool({u"mousemove"_s, u"--window"_s, window, QString::number(width - 24),
                        QString::number(height - 20), u"click"_s, u"1"_s})
                   .has_value();
    }

private:
    QProcess m_server;
    QString m_display;
};

// Next, then Print in the product's option window on a virtual display, until the job reaches
// the simulator: with the product already running, and with Next starting it.
class FernSpindleJobTest : public FernSpindleHandOverTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        // Comes before the base SetUp, so a machine without the programs skips the test before a
        // simulator is started.
        if (const std::optional<QString> missing = VirtualDisplay::missingProgram())
            GTEST_SKIP() << missing->toStdString() << " is not installed; Print cannot be pressed in another process";
        FernSpindleHandOverTest::SetUp();
        ASSERT_TRUE(m_display.start()) << "the virtual X server did not start";
        // Set in the test's own environment, because products inherit it whether start() or the
        // controller launches them. The Qt application of the test has already chosen its platform
        // and is not affected.
        m_env.emplace_back(std::make_unique<ScopedEnv>("DISPLAY", m_display.display()));
        m_env.emplace_back(std::make_unique<ScopedEnv>("QT_QPA_PLATFORM", u"xcb"_s));
    }

    // Print, again while no request reached the simulator (a click the new window did not take).
    bool pressPrint(const QStringList& earlierWindows)
    {
        // An empty name means no new window appeared, and the loop is not entered. Otherwise up to
        // three clicks are made, each with 10 s for a command to arrive. The first command ends
        // the loop, so a job already under way is not printed a second time.
        const QString window = m_display.waitForWindow(earlierWindows);
        for (int attempt = 0; !window.isEmpty() && attempt < 3; ++attempt) {
            if (m_display.clickBottomRight(window) &&
                QTest::qWaitFor([&] { return !m_sim.commandLog().isEmpty(); }, 10'000))
                return true;
        }
        return false;
    }

    VirtualDisplay m_display;
    // Declared after the display, so the old environment is back before the server is killed.
    std::vector<std::unique_ptr<ScopedEnv>> m_env;
};

TEST_P(FernSpindleJobTest, NextDeliversTheJobToTheSimulator)
{
    const bool running = GetParam();
    const QString quill = QStringLiteral(FERN_SAMPLE_BUNDLE) + u"/Contents/MacOS/FernQuill"_s;
    QProcess* runningQuill = nullptr;
    if (running) {
        runningQuill = &start(quill);
        ASSERT_TRUE(waitForLine(u"###### FernQuill listening"_s)) << logText().toStdString();
        // The menu's window has to be on screen before the earlier windows are listed. If it came
        // later, pressPrint would take it for the option window and click in the wrong place.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_display.shownWindows().isEmpty(); }, kWaitMs))
            << "the running copy shows its menu's window";
    }
    const QByteArray document("%PDF-1.4\n% to the print server\n%%EOF\n");
    const auto controller = launch({writeSampleDocument(m_dir, u"job.pdf"_s, document)});
    // Taken before Next, since whatever appears after the click counts as new.
    const QStringList earlierWindows = m_display.shownWindows();
    Platform::LogCapture log;
    controller->clickedNextButton();
    rememberListFile(log);
    // 0 stands for no usable process. It must not reach kill(), which would signal the test's own
    // process group; the ASSERT_NE below stops the test first.
    pid_t started = running ? pid_t(runningQuill->processId()) : 0;
    if (!running) {
        m_otherPids = processesStartedWith(quill, QByteArray(Platform::Log::kLogFileVariable) + '=' +
                                                      QFile::encodeName(m_log.path()));
        // With several matches started stays 0 and the test fails, while TearDown still kills all
        // the copies found.
        if (m_otherPids.size() == 1)
            started = m_otherPids.front();
    }
    ASSERT_EQ(m_terminated, 1) << log.lines().join(u'\n').toStdString();
    ASSERT_NE(started, pid_t(0)) << "one copy started";
    ASSERT_TRUE(waitForLine(u"###### option window shown"_s)) << logText().toStdString();

    ASSERT_TRUE(pressPrint(earlierWindows)) << "Print was not taken\n" << logText().toStdString();
    // Only the end of job 1 is waited for. The other parts are read straight after it, as they
    // come earlier in the job.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_sim.jobFile(1, u"end"_s).isEmpty(); }, kWaitMs))
        << m_sim.commandLog().join(u'\n').toStdString() << '\n'
        << logText().toStdString();
    EXPECT_EQ(m_sim.jobFile(1, u"end"_s), "FQ_END");
    // Compared byte for byte, so a document changed on its way through launcher and product fails
    // here.
    EXPECT_EQ(m_sim.jobFile(1, u"document"_s), document);
    // The closing & ends the value, so a printer called Sample2 would not pass for Sample.
    EXPECT_TRUE(m_sim.jobFile(1, u"start.body"_s).contains("X_PRINTER=Sample&"))
        << "the job goes to the printer of the destination the launcher handed over: "
        << m_sim.jobFile(1, u"start.body"_s).toStdString();
    // The job could arrive even though the product complained, so its log must also be free of
    // alerts.
    EXPECT_EQ(countLines(u"###### alert:"_s), 0) << logText().toStdString();

    ::kill(started, SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(u"/proc/%1/exe"_s.arg(started)); }, kWaitMs));
    m_otherPids.clear();
}

// Bool() runs the test with false and with true; the names replace the plain 0 and 1 in reports.
INSTANTIATE_TEST_SUITE_P(ProductRunningOrStarted, FernSpindleJobTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? std::string("WhenItRuns") : std::string("WhenItMustStart");
                         });

} // namespace
