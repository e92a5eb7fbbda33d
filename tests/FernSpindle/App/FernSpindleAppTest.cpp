// The launcher as a process, started from its built bundle (start, termination signal, the
// hand-over of a second launch), and Next's hand-over to a real printing application.
#include "ChildLogFile.h"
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

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWaitMs = 30'000;

QString launcherExecutable()
{
    return QStringLiteral(FERN_LAUNCHER_BUNDLE) + u"/Contents/MacOS/FernSpindle"_s;
}

// The processes of this user that run the executable with the environment entry: the copies that a
// hand-over of this test started, which the test did not start itself.
std::vector<pid_t> processesStartedWith(const QString& executable, const QByteArray& environmentEntry)
{
    std::vector<pid_t> found;
    const QString target = QFileInfo(executable).canonicalFilePath();
    for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const int pid = entry.toInt(&numeric);
        if (!numeric || QFileInfo(u"/proc/"_s + entry + u"/exe"_s).canonicalFilePath() != target)
            continue;
        QFile environ(u"/proc/"_s + entry + u"/environ"_s);
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(environmentEntry))
            found.push_back(pid_t(pid));
    }
    return found;
}

class FernSpindleAppTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const std::unique_ptr<QProcess>& process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5'000);
            }
        }
        // Each was started on this test's behalf and is known by its id.
        for (const pid_t pid : m_otherPids)
            ::kill(pid, SIGKILL);
        for (const QString& path : m_listFiles)
            QFile::remove(path);
    }

    QProcess& start(const QString& program, const QStringList& arguments = {})
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(program, arguments);
        EXPECT_TRUE(process->waitForStarted(10'000));
        m_processes.push_back(std::move(process));
        return *m_processes.back();
    }

    int countLines(const QString& fragment) const { return int(m_log.lines().filter(fragment).size()); }
    bool waitForLine(const QString& fragment, int count = 1) const
    {
        return QTest::qWaitFor([&] { return countLines(fragment) >= count; }, kWaitMs);
    }
    static bool waitForExit(QProcess& process)
    {
        return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, kWaitMs);
    }
    QString logText() const { return m_log.lines().join(u'\n'); }

    QTemporaryDir m_dir;
    ChildLogFile m_log;
    std::vector<std::unique_ptr<QProcess>> m_processes;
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
    EXPECT_EQ(launcher.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(launcher.exitCode(), 0);
}

TEST_F(FernSpindleAppTest, ASecondLaunchHandsItsPathsToTheFirst)
{
    QProcess& first = start(launcherExecutable());
    ASSERT_TRUE(waitForLine(LauncherKeys::kLogListening)) << logText().toStdString();
    QProcess& second = start(launcherExecutable(), {writeSampleDocument(m_dir, u"a.pdf"_s)});
    ASSERT_TRUE(waitForExit(second));
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(waitForLine(u"application:openFiles: 1 path(s)"_s)) << logText().toStdString();
    EXPECT_EQ(countLines(LauncherKeys::kLogWindowShown), 1) << "the second copy showed no window";
    EXPECT_EQ(first.state(), QProcess::Running);
    ::kill(pid_t(first.processId()), SIGTERM);
    EXPECT_TRUE(waitForExit(first));
}

// Next in a controller of this process, on a launcher bundle whose products are the built
// Sample product and stand-ins of the test's own.
class FernSpindleHandOverTest : public FernSpindleAppTest {
protected:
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

    std::unique_ptr<FernSpindleController> launch(const QStringList& documents, int launchMs = kWaitMs)
    {
        auto controller = std::make_unique<FernSpindleController>([this] { ++m_terminated; });
        controller->awakeFromNib();
        controller->applicationWillFinishLaunching();
        HandOver::Limits limits;
        limits.launchMs = launchMs;
        controller->setHandOverLimits(limits);
        for (const QString& document : documents) {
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
        const QString app = m_bundle.applicationPath(u"Hang"_s);
        ASSERT_TRUE(QDir().mkpath(app + u"/Contents/MacOS"_s));
        ASSERT_TRUE(Platform::PropertyList::writeFile(
            app + u"/Contents/Info.plist"_s,
            Platform::PlistDict{{u"CFBundleExecutable"_s, u"run"_s}, {u"CFBundleIdentifier"_s, u"org.test.hang"_s}}));
        QFile script(app + u"/Contents/MacOS/run"_s);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho $$ > '" + QFile::encodeName(m_dir.filePath(u"hang.pid"_s)) +
                     "'\nexec sleep 30\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void rememberListFile(const Platform::LogCapture& log)
    {
        for (const QString& line : log.lines()) {
            const qsizetype at = line.indexOf(u"POSIX file \"/var/tmp/__QORA_PRINTER_LIST__"_s);
            if (at >= 0)
                m_listFiles << line.mid(at + 12, 45);
        }
    }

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
    ASSERT_TRUE(waitForLine(u"###### FernQuill listening"_s)) << logText().toStdString();
    const auto controller = launch({writeSampleDocument(m_dir, u"a.pdf"_s)});
    ASSERT_TRUE(controller->nextButton()->isEnabled());
    Platform::LogCapture log;
    controller->clickedNextButton();
    rememberListFile(log);
    EXPECT_EQ(m_terminated, 1) << log.lines().join(u'\n').toStdString();
    ASSERT_EQ(m_listFiles.size(), 1) << log.lines().join(u'\n').toStdString();
    QFile list(m_listFiles.first());
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(list.readAll(), (m_sim.hostPort() + u"\thttp\tSample\t3\t0\tFrom launcher"_s).toUtf8());
    // The run opens with the list file first; the option window then asks the destination it
    // names, the simulator, for its server lists.
    EXPECT_TRUE(waitForLine(u"###### run started with 2 document(s)"_s)) << logText().toStdString();
    EXPECT_TRUE(waitForLine(u"###### option window shown"_s)) << logText().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_sim.soapLog().isEmpty(); }, kWaitMs))
        << "the destination of the list file was not asked";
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
    m_otherPids = processesStartedWith(quill, QByteArray(Platform::Log::kLogFileVariable) + '=' +
                                                  QFile::encodeName(m_log.path()));
    EXPECT_EQ(m_terminated, 1) << log.lines().join(u'\n').toStdString();
    ASSERT_EQ(m_otherPids.size(), 1u) << "one copy started";
    EXPECT_TRUE(waitForLine(u"###### run started with 2 document(s)"_s)) << logText().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_sim.soapLog().isEmpty(); }, kWaitMs))
        << "the destination of the list file was not asked";
    const pid_t started = m_otherPids.front();
    ::kill(started, SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(u"/proc/%1/exe"_s.arg(started)); }, kWaitMs));
    m_otherPids.clear();
}

TEST_F(FernSpindleHandOverTest, TheLaunchersOwnBundleHandsTheSecondProductToItsOwnCopy)
{
    Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_LAUNCHER_BUNDLE));
    Platform::UserDefaults::resetStandardUserDefaults();
    Platform::UserDefaults& defaults = Platform::UserDefaults::standardUserDefaults();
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
    EXPECT_EQ(m_terminated, 0);
    EXPECT_TRUE(log.contains(u"Error: The application "_s)) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(u"did not start in time."_s)) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(controller->filePathList().size(), 1) << "the documents stay";
    EXPECT_TRUE(controller->nextButton()->isEnabled());
}

} // namespace
