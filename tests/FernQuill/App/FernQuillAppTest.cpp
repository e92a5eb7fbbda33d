// The printing application as a process, started from its built bundle: launch arguments, the
// hand-over of a second launch, "drop files" from a shell, auto-quit and the termination signal.
#include "ChildLogFile.h"
#include "Platform/CocoaFormat.h"
#include "PrintServerSim.h"
#include "PrintTo.h"
#include "SampleDocument.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWaitMs = 30'000;
const QString kListening = u"###### FernQuill listening"_s;

QString executable()
{
    return QStringLiteral(FERN_SAMPLE_BUNDLE) + u"/Contents/MacOS/FernQuill"_s;
}

class FernQuillAppTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const std::unique_ptr<QProcess>& process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5'000);
            }
        }
    }

    QProcess& start(const QString& program, const QStringList& arguments)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(program, arguments);
        EXPECT_TRUE(process->waitForStarted(10'000));
        m_processes.push_back(std::move(process));
        return *m_processes.back();
    }

    QProcess& startApplication(const QStringList& paths = {}) { return start(executable(), paths); }

    int countLines(const QString& fragment) const { return int(m_log.lines().filter(fragment).size()); }

    bool waitForLine(const QString& fragment, int count = 1) const
    {
        return QTest::qWaitFor([&] { return countLines(fragment) >= count; }, kWaitMs);
    }

    static bool waitForExit(QProcess& process, int ms = kWaitMs)
    {
        return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, ms);
    }

    QString document(const QString& name) { return writeSampleDocument(m_dir, name); }

    QTemporaryDir m_dir;
    ChildLogFile m_log;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

TEST_F(FernQuillAppTest, RunningApplicationQuitsOnTheTerminationSignal)
{
    QProcess& app = startApplication();
    ASSERT_TRUE(waitForLine(kListening)) << m_log.lines().join(u'\n').toStdString();
    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(waitForExit(app));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
}

TEST_F(FernQuillAppTest, FilesAtLaunchStartOneRun)
{
    QProcess& app = startApplication({document(u"a.pdf"_s), document(u"b.pdf"_s)});
    ASSERT_TRUE(waitForLine(u"###### run started with 2 document(s)"_s)) << m_log.lines().join(u'\n').toStdString();
    QTest::qWait(500);
    EXPECT_EQ(countLines(u"###### run started"_s), 1);
    ::kill(pid_t(app.processId()), SIGTERM);
    EXPECT_TRUE(waitForExit(app));
}

TEST_F(FernQuillAppTest, SecondLaunchHandsItsPathsToTheFirst)
{
    QProcess& first = startApplication();
    ASSERT_TRUE(waitForLine(kListening));
    QProcess& second = startApplication({document(u"a.pdf"_s)});
    ASSERT_TRUE(waitForExit(second));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(countLines(kListening), 1) << "the second copy never listened";
    ASSERT_TRUE(waitForLine(u"###### run started with 1 document(s)"_s));
    EXPECT_EQ(first.state(), QProcess::Running);
    ::kill(pid_t(first.processId()), SIGTERM);
    EXPECT_TRUE(waitForExit(first));
}

TEST_F(FernQuillAppTest, DropFilesFromAShellPrintsDirectlyAndQuitsAfterTheLastJob)
{
    PrintServerSim sim;
    ASSERT_TRUE(sim.start()) << sim.errorString().toStdString();
    const QString printer = sim.hostPort() + u"\thttp\tSample\t3\t0\tSimulator"_s;
    const QString option = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                           u"<key>CL_COLMD</key><integer>2</integer></dict></plist>"_s;
    QProcess& app = startApplication();
    ASSERT_TRUE(waitForLine(kListening));
    QProcess& send = start(QStringLiteral(FERN_SEND_DROP_FILES),
                           {u"--printer"_s, printer, u"--option"_s, option, u"--direct"_s, u"--passPrintOrderDlg"_s,
                            QStringLiteral(FERN_SAMPLE_BUNDLE), document(u"a.pdf"_s), document(u"b.pdf"_s)});
    ASSERT_TRUE(waitForExit(send));
    EXPECT_EQ(send.exitCode(), 0);
    ASSERT_TRUE(waitForExit(app)) << "auto-quit after the last job";
    EXPECT_EQ(app.exitCode(), 0);
    ASSERT_EQ(sim.commandLog().filter(u"FQ_END"_s).size(), 2) << sim.commandLog().join(u'\n').toStdString();
    for (int session = 1; session <= 2; ++session)
        EXPECT_TRUE(sim.jobFile(session, u"options.txt"_s).contains("CL_COLMD=2&"))
            << sim.jobFile(session, u"options.txt"_s).toStdString();
}

// The quit path's limit for an aborted job, and a little more for the process to end.
constexpr int kQuitMs = 15'000;

TEST_F(FernQuillAppTest, TheTerminationSignalEndsTheLaunchTimeAlert)
{
    QProcess& app = startApplication({m_dir.filePath(u"missing.pdf"_s)});
    ASSERT_TRUE(waitForLine(u"###### alert: File not found | "_s)) << m_log.lines().join(u'\n').toStdString();
    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(waitForExit(app, kQuitMs)) << m_log.lines().join(u'\n').toStdString();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_EQ(countLines(kListening), 0) << "the main loop never started";
}

TEST_F(FernQuillAppTest, TheTerminationSignalEndsAFailureAlertAndTheRun)
{
    PrintServerSim sim;
    ASSERT_TRUE(sim.start()) << sim.errorString().toStdString();
    sim.setScenario(u"FQ_START.result"_s, u"1"_s);
    QProcess& app = startApplication();
    ASSERT_TRUE(waitForLine(kListening));
    QProcess& send = start(QStringLiteral(FERN_SEND_DROP_FILES),
                           {u"--printer"_s, sim.hostPort() + u"\thttp\tSample\t3\t0\tSimulator"_s, u"--direct"_s,
                            QStringLiteral(FERN_SAMPLE_BUNDLE), document(u"a.pdf"_s)});
    ASSERT_TRUE(waitForExit(send));
    ASSERT_TRUE(waitForLine(u"###### alert: Http Error | "_s)) << m_log.lines().join(u'\n').toStdString();
    ::kill(pid_t(app.processId()), SIGINT);
    ASSERT_TRUE(waitForExit(app, kQuitMs)) << m_log.lines().join(u'\n').toStdString();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_EQ(countLines(u"###### alert: "_s), 1) << "nothing else was asked";
}

} // namespace
