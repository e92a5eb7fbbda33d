// The printing application as a process, started from its built bundle: launch arguments, the
// hand-over of a second launch, "drop files" from a shell, auto-quit and the termination signal.
#include "AppProcessTest.h"
#include "Platform/CocoaFormat.h"
#include "Platform/StartReport.h"
#include "PrintServerSim.h"
#include "PrintTo.h"
#include "SampleDocument.h"
#include "ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// An upper limit only: waits end as soon as their condition holds, so a generous value costs time
// just when a test fails.
constexpr int kWaitMs = 30'000;
// Tests wait for this log line before they send a signal or a command. It marks a copy that has
// reached its main loop; it also appears when the endpoint could not be opened, as the endpoint
// tests below rely on.
const QString kListening = u"###### FernQuill listening"_s;

// Names the binary inside the bundle, so the process id held by QProcess is that of the
// application itself and signals reach it directly.
QString executable()
{
    return QStringLiteral(FERN_SAMPLE_BUNDLE) + u"/Contents/MacOS/FernQuill"_s;
}

// An exit code of -1 stands for a program that crashed or had to be killed, which keeps it apart
// from the codes 0, 1 and 2 that the tests expect.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program to its end with its output kept apart (it is served by other processes only).
ToolRun runToEnd(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that overruns the limit is killed, and the second wait collects it, so that its
    // exit status is final before it is read. A killed program reports a crash exit and therefore
    // yields -1.
    if (!process.waitForFinished(kWaitMs))
        process.kill();
    process.waitForFinished(5'000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// The arguments of a direct print to the simulator without any window.
QStringList directPrint(const PrintServerSim& sim, const QStringList& paths)
{
    // The printer is one argument made of six tab-separated fields, with the simulator's own host
    // and port in front.
    const QString printer = sim.hostPort() + u"\thttp\tSample\t3\t0\tSimulator"_s;
    // The order matters: options first, then the application bundle, then the files to print.
    return QStringList{u"--printer"_s, printer, u"--direct"_s, u"--passPrintOrderDlg"_s,
                       QStringLiteral(FERN_SAMPLE_BUNDLE)} +
           paths;
}

class FernQuillAppTest : public AppProcessTest {
protected:
    QProcess& startApplication(const QStringList& paths = {}) { return start(executable(), paths); }

    // Writes a real sample file into the test's folder. Tests that need a missing file use
    // m_dir.filePath() instead, which only builds the name.
    QString document(const QString& name) { return writeSampleDocument(m_dir, name); }

    // The folder and the documents in it are deleted together with the fixture.
    QTemporaryDir m_dir;
};

TEST_F(FernQuillAppTest, RunningApplicationQuitsOnTheTerminationSignal)
{
    QProcess& app = startApplication();
    ASSERT_TRUE(waitForLine(kListening)) << m_log.lines().join(u'\n').toStdString();
    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(waitForExit(app));
    // A process that dies from an unhandled signal is reported as a crash exit. A normal exit with
    // code 0 therefore shows that the application caught the signal and shut down by itself.
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
}

TEST_F(FernQuillAppTest, FilesAtLaunchStartOneRun)
{
    QProcess& app = startApplication({document(u"a.pdf"_s), document(u"b.pdf"_s)});
    ASSERT_TRUE(waitForLine(u"###### run started with 2 document(s)"_s)) << m_log.lines().join(u'\n').toStdString();
    // Leaves time for a wrongly split second run to show up in the log. Two files must give one
    // run of two documents, not two runs of one.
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
    // The second copy has to be gone before the lines are counted, because only then can it no
    // longer log that it listens. Its exit code 0 means that the hand-over worked.
    ASSERT_TRUE(waitForExit(second));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(countLines(kListening), 1) << "the second copy never listened";
    ASSERT_TRUE(waitForLine(u"###### run started with 1 document(s)"_s));
    // Receiving paths from another copy must not end the first one, which is why the test stops it
    // with a signal.
    EXPECT_EQ(first.state(), QProcess::Running);
    ::kill(pid_t(first.processId()), SIGTERM);
    EXPECT_TRUE(waitForExit(first));
}

TEST_F(FernQuillAppTest, DropFilesFromAShellPrintsDirectlyAndQuitsAfterTheLastJob)
{
    PrintServerSim sim;
    ASSERT_TRUE(sim.start()) << sim.errorString().toStdString();
    const QString printer = sim.hostPort() + u"\thttp\tSample\t3\t0\tSimulator"_s;
    // The option travels as a property list on the command line. Its integer 2 for CL_COLMD must
    // reach the simulator as "CL_COLMD=2&" in the options file of each job.
    const QString option = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                           u"<key>CL_COLMD</key><integer>2</integer></dict></plist>"_s;
    QProcess& app = startApplication();
    ASSERT_TRUE(waitForLine(kListening));
    QProcess& send = start(QStringLiteral(FERN_SEND_DROP_FILES),
                           {u"--printer"_s, printer, u"--option"_s, option, u"--direct"_s, u"--passPrintOrderDlg"_s,
                            QStringLiteral(FERN_SAMPLE_BUNDLE), document(u"a.pdf"_s), document(u"b.pdf"_s)});
    ASSERT_TRUE(waitForExit(send));
    EXPECT_EQ(send.exitCode(), 0);
    // No signal is sent here: the application has to end on its own after a direct print, so this
    // wait is itself the check.
    ASSERT_TRUE(waitForExit(app)) << "auto-quit after the last job";
    EXPECT_EQ(app.exitCode(), 0);
    // Two files give two jobs, each closed by its own FQ_END. The assertion stops the test before
    // the loop asks for the files of a session that never took place.
    ASSERT_EQ(sim.commandLog().filter(u"FQ_END"_s).size(), 2) << sim.commandLog().join(u'\n').toStdString();
    for (int session = 1; session <= 2; ++session)
        EXPECT_TRUE(sim.jobFile(session, u"options.txt"_s).contains("CL_COLMD=2&"))
            << sim.jobFile(session, u"options.txt"_s).toStdString();
}

// The quit path's limit for an aborted job, and a little more for the process to end.
constexpr int kQuitMs = 15'000;

TEST_F(FernQuillAppTest, TheTerminationSignalEndsTheLaunchTimeAlert)
{
    // The path is built but no file is written, so the launch itself raises the alert.
    QProcess& app = startApplication({m_dir.filePath(u"missing.pdf"_s)});
    // The alert is awaited here instead of the listening line, because the alert comes up before
    // the main loop starts and the listening line would not appear while it is open.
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
    // Makes the simulator answer the start of the job with result 1, which the application reports
    // as an "Http Error" alert.
    sim.setScenario(u"FQ_START.result"_s, u"1"_s);
    QProcess& app = startApplication();
    ASSERT_TRUE(waitForLine(kListening));
    QProcess& send = start(QStringLiteral(FERN_SEND_DROP_FILES),
                           {u"--printer"_s, sim.hostPort() + u"\thttp\tSample\t3\t0\tSimulator"_s, u"--direct"_s,
                            QStringLiteral(FERN_SAMPLE_BUNDLE), document(u"a.pdf"_s)});
    ASSERT_TRUE(waitForExit(send));
    ASSERT_TRUE(waitForLine(u"###### alert: Http Error | "_s)) << m_log.lines().join(u'\n').toStdString();
    ::kill(pid_t(app.processId()), SIGINT);
    // The signal sent here is SIGINT, unlike the SIGTERM of the other tests; both have to lead to
    // the same orderly exit.
    ASSERT_TRUE(waitForExit(app, kQuitMs)) << m_log.lines().join(u'\n').toStdString();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    // The one alert is the failure itself. Quitting while it is open must not raise a further
    // question.
    EXPECT_EQ(countLines(u"###### alert: "_s), 1) << "nothing else was asked";
}

TEST_F(FernQuillAppTest, TheTerminationSignalDuringATricklingReplyCancelsTheJob)
{
    PrintServerSim sim;
    ASSERT_TRUE(sim.start()) << sim.errorString().toStdString();
    // The reply of the document's piece comes one byte a second: it would take longer than the
    // quit path waits.
    sim.setScenario(u"FQ_IMAGE.trickle-ms"_s, u"1000"_s);
    QProcess& app = startApplication();
    ASSERT_TRUE(waitForLine(kListening));
    const ToolRun send = runToEnd(QStringLiteral(FERN_SEND_DROP_FILES), directPrint(sim, {document(u"a.pdf"_s)}));
    ASSERT_EQ(send.exitCode, 0) << send.err.toStdString();
    // The signal may only go out once the document's piece has reached the simulator, otherwise
    // there would be no trickling reply to interrupt. The pause that follows places the signal
    // inside that reply.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sim.commandLog().filter(u"FQ_IMAGE"_s).isEmpty(); }, kWaitMs));
    QTest::qWait(500);
    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(waitForExit(app, kQuitMs)) << m_log.lines().join(u'\n').toStdString();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    // Polled and not read once, since the simulator may log the cancel only after the application
    // has gone. A job that was cut short must show FQ_CANCEL and no FQ_END.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sim.commandLog().filter(u"FQ_CANCEL"_s).isEmpty(); }, kWaitMs))
        << sim.commandLog().join(u'\n').toStdString();
    EXPECT_TRUE(sim.commandLog().filter(u"FQ_END"_s).isEmpty());
    EXPECT_EQ(countLines(u"###### alert: "_s), 0) << "nothing was asked or shown";
}

TEST_F(FernQuillAppTest, HelpAndUnknownOptionsEndBeforeAnyWindow)
{
    const QString usage = u"usage: FernQuill [--help] [--] [file ...]\n"_s;
    // Standard output is compared exactly, error output only by its ending, so other messages may
    // come before the expected text. Help prints the usage to standard output with code 0; an
    // unknown option prints it to error output with code 2, even though a valid file follows.
    const struct {
        const char* name;
        QStringList arguments;
        int exitCode;
        QString out;
        QString err;
    } cases[] = {
        {"help", {u"--help"_s}, 0, usage, {}},
        {"unknown option",
         {u"--frobnicate"_s, document(u"a.pdf"_s)},
         2,
         {},
         u"FernQuill: unknown option \"--frobnicate\"\n"_s + usage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = runToEnd(executable(), c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, c.out);
        EXPECT_TRUE(run.err.endsWith(c.err)) << run.err.toStdString();
    }
    // Nothing may have reached the application log, which shows that both cases ended before the
    // normal start.
    EXPECT_TRUE(m_log.lines().isEmpty()) << "no start, endpoint or run: " << m_log.lines().join(u'\n').toStdString();
}

TEST_F(FernQuillAppTest, DropFilesDuringARunIsRefusedAndNothingIsLostUnnoticed)
{
    PrintServerSim sim;
    ASSERT_TRUE(sim.start()) << sim.errorString().toStdString();
    // The first job stays in flight until the second command has had its answer.
    sim.setScenario(u"FQ_IMAGE.delay-ms"_s, u"4000"_s);
    QProcess& app = startApplication();
    ASSERT_TRUE(waitForLine(kListening));
    const ToolRun first = runToEnd(QStringLiteral(FERN_SEND_DROP_FILES), directPrint(sim, {document(u"a.pdf"_s)}));
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(first.out, u"status: accepted\n"_s);
    // The accepted answer alone does not prove that the job has begun. Waiting for FQ_START makes
    // sure the second command meets a run in progress, and the delay of four seconds leaves it
    // time to be answered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sim.commandLog().filter(u"FQ_START"_s).isEmpty(); }, kWaitMs));
    const ToolRun second = runToEnd(QStringLiteral(FERN_SEND_DROP_FILES), directPrint(sim, {document(u"b.pdf"_s)}));
    EXPECT_EQ(second.exitCode, 1);
    // The answer goes to one stream only: accepted to standard output with code 0, refused to
    // error output with code 1.
    EXPECT_EQ(second.out, QString());
    EXPECT_TRUE(second.err.contains(u"status: refused\nmessage: A run is under way; the files were not taken.\n"_s))
        << second.err.toStdString();
    ASSERT_TRUE(waitForExit(app)) << "auto-quit after the first command's job";
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_EQ(sim.commandLog().filter(u"FQ_END"_s).size(), 1) << sim.commandLog().join(u'\n').toStdString();
    // The single finished job has to be the one from the first command, which its job name a.pdf
    // proves.
    EXPECT_TRUE(sim.jobFile(1, u"options.txt"_s).contains("JJN=a.pdf"));
}

TEST_F(FernQuillAppTest, DropFilesWithRefusedPathsPrintsEveryAcceptableOne)
{
    PrintServerSim sim;
    ASSERT_TRUE(sim.start()) << sim.errorString().toStdString();
    QProcess& app = startApplication();
    ASSERT_TRUE(waitForLine(kListening));
    // The two bad paths sit between good ones, in second and fourth place, so the test also shows
    // that a refused path does not stop the ones after it.
    const QString missing = m_dir.filePath(u"missing.pdf"_s);
    const QString folder = m_dir.path();
    const ToolRun send =
        runToEnd(QStringLiteral(FERN_SEND_DROP_FILES),
                 directPrint(sim, {document(u"a.pdf"_s), missing, document(u"c.pdf"_s), folder, document(u"e.pdf"_s)}));
    // Refusing some of the paths still counts as success for the command. The refused ones are
    // listed in the order in which they were given.
    EXPECT_EQ(send.exitCode, 0) << send.err.toStdString();
    EXPECT_EQ(send.out,
              u"status: accepted\nmessage: Not taken (missing, or a folder):\n"_s + missing + u'\n' + folder + u'\n');
    ASSERT_TRUE(waitForExit(app)) << "auto-quit after the last job, the alert still open";
    EXPECT_EQ(app.exitCode(), 0);
    const QStringList ends = sim.commandLog().filter(u"FQ_END"_s);
    ASSERT_EQ(ends.size(), 3) << sim.commandLog().join(u'\n').toStdString();
    const char* const names[] = {"JJN=a.pdf", "JJN=c.pdf", "JJN=e.pdf"};
    // Sessions count from 1 and the names from 0. Sessions 1, 2 and 3 must be a.pdf, c.pdf and
    // e.pdf, so the order of the accepted files is kept as well.
    for (int session = 1; session <= 3; ++session)
        EXPECT_TRUE(sim.jobFile(session, u"options.txt"_s).contains(names[session - 1])) << session;
}

// Runtime folders in which the endpoint cannot listen: the copy says why, once.
class FernQuillAppEndpointTest : public FernQuillAppTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_shortBase.isValid());
        ASSERT_TRUE(QDir().mkpath(open() + u"/fernharbour"_s));
        // The mode is set explicitly because the one given by mkpath() depends on the umask. Mode
        // 0755 lets other users in, which is the condition the first case needs.
        ASSERT_EQ(::chmod(QFile::encodeName(open() + u"/fernharbour"_s).constData(), 0755), 0);
        ASSERT_TRUE(QDir().mkpath(tooLong()));
        // Both runtime folders are themselves private, so each case fails for its own reason and
        // not because of the folder's mode.
        for (const QString& runtime : {open(), tooLong()})
            ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    }

    QString open() const { return m_shortBase.filePath(u"open"_s); }
    // The base path has 14 characters; a slash, the "r" and 120 times "x" bring it to 136. That is
    // already beyond the 108 bytes Linux allows for a local socket path, before any socket name is
    // added.
    QString tooLong() const { return m_shortBase.filePath(u"r"_s) + QString(120, u'x'); }

    struct Case {
        const char* name;
        QString runtime;
        QString reason;
    };
    // Built on demand because the paths depend on the temporary folder. The second reason stops
    // after the opening bracket, so it is compared as a beginning or a part of the message and
    // never as a whole.
    std::vector<Case> cases() const
    {
        return {{"runtime folder open to others", open(),
                 u"\""_s + open() + u"/fernharbour\" is not a private folder of this user"_s},
                {"socket path too long", tooLong(), u"the socket path is too long ("_s}};
    }

    // Placed directly under /tmp to keep the path short. The "open" case must fail because of its
    // permissions and not because of its length.
    QTemporaryDir m_shortBase{u"/tmp/fh-XXXXXX"_s};
};

TEST_F(FernQuillAppEndpointTest, ACopyStartedForACommandEndsWithTheReason)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const ScopedEnv env("XDG_RUNTIME_DIR", c.runtime);
        const ChildLogFile log;
        // No copy is running, so the sender has to start the application itself. The reason why
        // that copy cannot listen must come back through the sender's own refusal.
        const ToolRun send =
            runToEnd(QStringLiteral(FERN_SEND_DROP_FILES), {QStringLiteral(FERN_SAMPLE_BUNDLE), document(u"a.pdf"_s)});
        EXPECT_EQ(send.exitCode, 1);
        const QString expected = u"status: refused\nmessage: The application \""_s +
                                 QStringLiteral(FERN_SAMPLE_BUNDLE) + u"\" cannot take commands: "_s + c.reason;
        EXPECT_TRUE(send.err.contains(expected)) << send.err.toStdString();
        EXPECT_EQ(log.lines().filter(u"cannot listen"_s).size(), 1) << log.lines().join(u'\n').toStdString();

        // The copy itself, started as a starter that waits for its report starts it.
        int ends[2];
        // Both ends are created to close on exec, and the flag is then cleared on the second one
        // alone. The child thus inherits just its reporting end and finds the descriptor's number
        // in the environment variable.
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        ::fcntl(ends[1], F_SETFD, 0);
        const ScopedEnv report(Platform::StartReport::kVariable, QString::number(ends[1]));
        QProcess& app = startApplication();
        ::close(ends[1]);
        // The parent has closed its copy of the reporting end by now. With the child gone too, the
        // read below returns either the buffered report or end of file, and cannot block.
        ASSERT_TRUE(waitForExit(app));
        EXPECT_EQ(app.exitCode(), 1);
        // Zero-filled and read with one byte to spare, so the text is terminated even when the
        // report fills the buffer.
        char line[512] = {};
        EXPECT_GT(::read(ends[0], line, sizeof(line) - 1), 0);
        ::close(ends[0]);
        EXPECT_TRUE(QByteArray(line).startsWith("failed " + c.reason.toUtf8())) << line;
        EXPECT_TRUE(log.lines().filter(kListening).isEmpty());
    }
}

TEST_F(FernQuillAppEndpointTest, ACopyTheUserStartedGoesOnWithoutTheEndpoint)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const ScopedEnv env("XDG_RUNTIME_DIR", c.runtime);
        // The log keeps growing over both cases. In the second one a listening line is already
        // there, so the test waits for one more than before.
        const int before = countLines(kListening);
        QProcess& app = startApplication();
        ASSERT_TRUE(waitForLine(kListening, before + 1)) << m_log.lines().join(u'\n').toStdString();
        // Started without a report variable, the copy logs the same reason once and carries on.
        // Searching for the reason of this case keeps the line from the other case out of the
        // count.
        EXPECT_EQ(m_log.lines().filter(u"cannot listen: "_s + c.reason).size(), 1);
        EXPECT_EQ(app.state(), QProcess::Running);
        ::kill(pid_t(app.processId()), SIGTERM);
        ASSERT_TRUE(waitForExit(app));
        EXPECT_EQ(app.exitCode(), 0);
    }
}

} // namespace
