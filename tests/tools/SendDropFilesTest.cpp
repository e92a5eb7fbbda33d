#include "Platform/ApplicationEndpoint.h"

#include "PrintTo.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Platform;
using namespace Qt::StringLiterals;

namespace SK = ScriptCommandKeys;

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs tools/send-drop-files while this thread's event loop serves the endpoint.
ToolRun sendDropFiles(const QStringList& arguments, const QString& workingDirectory = {})
{
    QProcess tool;
    tool.setWorkingDirectory(workingDirectory);
    tool.start(QStringLiteral(FERN_SEND_DROP_FILES), arguments);
    QElapsedTimer timer;
    timer.start();
    while (tool.state() != QProcess::NotRunning && timer.elapsed() < 20'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        tool.waitForFinished(10);
    }
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromUtf8(tool.readAllStandardOutput()), QString::fromUtf8(tool.readAllStandardError())};
}

class SendDropFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(m_bundle + u"/Contents"_s));
    }

    void listen(const ApplicationEndpoint::Limits& limits = {})
    {
        m_endpoint = std::make_unique<ApplicationEndpoint>(m_bundle, limits);
        ASSERT_EQ(m_endpoint->listen(), ApplicationEndpoint::ListenResult::Listening);
        m_endpoint->setHandler([this](const ScriptCommand& command) {
            m_received.push_back(command);
            return m_verdict;
        });
    }

    QTemporaryDir m_dir;
    QString m_bundle = m_dir.path() + u"/VK FernHarbour for Sample.app"_s;
    std::unique_ptr<ApplicationEndpoint> m_endpoint;
    std::vector<ScriptCommand> m_received;
    ScriptCommand::Verdict m_verdict = ScriptCommand::Verdict::accepted();
};

TEST_F(SendDropFilesTest, SendsTheFilesWithTheOptionsGiven)
{
    listen();
    const ToolRun run = sendDropFiles({u"--printer"_s, u"http\thost:8080\tP"_s, u"--option"_s, u"<plist/>"_s,
                                       u"--profile"_s, u"Pro"_s, u"--direct"_s, u"--passPrintOrderDlg"_s,
                                       u"--applyToAllFiles"_s, m_bundle, u"docs/a.pdf"_s, u"/abs/b.ps"_s},
                                      m_dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, u"status: accepted\n"_s);
    QElapsedTimer timer;
    timer.start();
    while (m_received.empty() && timer.elapsed() < 5'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(m_received.size(), 1u);
    EXPECT_EQ(m_received[0],
              ScriptCommand::dropFiles({{SK::kFilePathList, PlistArray{PlistValue(m_dir.path() + u"/docs/a.pdf"_s),
                                                                       PlistValue(u"/abs/b.ps"_s)}},
                                        {SK::kToPrinter, u"http\thost:8080\tP"_s},
                                        {SK::kPrintOption, u"<plist/>"_s},
                                        {SK::kProfileName, u"Pro"_s},
                                        {SK::kIsSameSettingForNext, true},
                                        {SK::kIsPrintWithoutDlg, true},
                                        {SK::kIsPassPrintOrderDlg, true}}));
}

TEST_F(SendDropFilesTest, PrintsTheApplicationsVerdict)
{
    listen();
    const struct {
        const char* name;
        ScriptCommand::Verdict verdict;
        int exitCode;
        QString out;
        QString err;
    } cases[] = {
        {"accepted", ScriptCommand::Verdict::accepted(), 0, u"status: accepted\n"_s, {}},
        {"accepted, a path not taken",
         ScriptCommand::Verdict::accepted(u"Not taken (missing, or a folder):\n/d/x"_s),
         0,
         u"status: accepted\nmessage: Not taken (missing, or a folder):\n/d/x\n"_s,
         {}},
        {"refused",
         ScriptCommand::Verdict::refused(u"A run is under way; the files were not taken."_s),
         1,
         {},
         u"status: refused\nmessage: A run is under way; the files were not taken.\n"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_verdict = c.verdict;
        const ToolRun run = sendDropFiles({m_bundle, u"/d/a.pdf"_s});
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
    EXPECT_EQ(m_received.size(), std::size(cases));
}

TEST_F(SendDropFilesTest, FailuresExitNonZeroWithTheReason)
{
    ApplicationEndpoint::Limits small;
    small.maxMessageBytes = 64;
    listen(small);
    const struct {
        const char* name;
        QStringList arguments;
        int exitCode;
        QString errFragment;
    } cases[] = {
        {"refused by the application",
         {m_bundle, u"/a/long/enough/path/to/pass/the/small/cap.pdf"_s},
         1,
         u"message: The message is too large."_s},
        {"no such application", {m_dir.path() + u"/Missing.app"_s, u"/a.pdf"_s}, 1, u"Can't get application"_s},
        {"no files", {m_bundle}, 2, u"<file>..."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = sendDropFiles(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.err.contains(c.errFragment)) << run.err.toStdString();
    }
    EXPECT_TRUE(m_received.empty());
}

} // namespace
