/*
 * Runs scripts end to end: the fixture builds application bundles in a temporary folder,
 * ScriptRunner::run starts or reaches them, and the tests read back what arrived. The target
 * program writes its process ID, launch arguments and received commands to a record file, whose
 * path it gets through the environment, and the fixture polls that file. Processes noted on the
 * way are ended in TearDown, before the folder is removed. The failure tests use bundles that are
 * absent, quit, hang or cannot listen, and check the message.
 */
#include "Platform/ScriptRunner.h"

#include "ChildLogFile.h"
#include "Platform/AppleScriptString.h"
#include "Platform/PropertyList.h"
#include "PrintTo.h"
#include "ScopedEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

using namespace Platform;
using namespace Qt::StringLiterals;

namespace SK = ScriptCommandKeys;

namespace {

constexpr char kRecordVariable[] = "FERN_ENDPOINT_TARGET_RECORD";

// Whether the process still runs: a zombie that nothing reaps counts as gone.
bool isRunning(qint64 pid)
{
    QFile stat(u"/proc/"_s + QString::number(pid) + u"/stat"_s);
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.read(4'096);
    // The line looks like "42 (name) S 1". The name may hold spaces and brackets itself, so its
    // end is searched from the back; the state letter stands two places after that bracket.
    const qsizetype nameEnd = line.lastIndexOf(')');
    return nameEnd >= 0 && nameEnd + 2 < line.size() && line[nameEnd + 2] != 'Z';
}

QString lit(const QString& text)
{
    return AppleScriptString::literal(text);
}

// Runs the script runner against bundles of its own whose executable is tests/support's
// endpoint target, which records what it was started with and what it received.
class ScriptRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv(kRecordVariable, QFile::encodeName(recordPath()));
        // Generous, for tests that expect a start; tests of failing starts set a lower limit
        // before they call run().
        m_limits.launchMs = 10'000;
    }

    // Asks each noted process to end and waits up to five seconds for it, because m_dir is
    // destroyed after this and takes the bundles with it.
    void TearDown() override
    {
        for (const qint64 pid : m_started) {
            ::kill(pid_t(pid), SIGTERM);
            QElapsedTimer timer;
            timer.start();
            while (isRunning(pid) && timer.elapsed() < 5'000)
                QThread::msleep(10);
        }
    }

    QString recordPath() const { return m_dir.filePath(u"record.plist"_s); }

    // A bundle whose Contents/MacOS holds a copy of the executable under the given name.
    QString makeBundle(const QString& name, const QString& executable, const QString& executableName)
    {
        const QString bundle = m_dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(bundle + u"/Contents/MacOS"_s));
        const QString target = bundle + u"/Contents/MacOS/"_s + executableName;
        EXPECT_TRUE(QFile::copy(executable, target));
        // A shell script written by shellBundle has no execute permission, and its copy would have
        // none either.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_TRUE(PropertyList::writeFile(bundle + u"/Contents/Info.plist"_s,
                                            PlistDict{{u"CFBundleExecutable"_s, executableName},
                                                      {u"CFBundleIdentifier"_s, u"org.fernharbour.test"_s}}));
        return bundle;
    }

    // The default name holds quotes and a space, so tests that use it also cover the quoting of
    // application names.
    QString targetBundle(const QString& name = u"Target \"App\".app"_s)
    {
        return makeBundle(name, QStringLiteral(FERN_ENDPOINT_TARGET), u"fern-endpoint-target"_s);
    }

    // Makes an application out of a few shell lines. The script is first written beside the
    // bundle, then makeBundle copies it in as the executable "run".
    QString shellBundle(const QString& name, const QString& body)
    {
        const QString script = m_dir.filePath(name + u".sh"_s);
        QFile file(script);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body.toUtf8() + '\n');
        file.close();
        return makeBundle(name, script, u"run"_s);
    }

    // The target's record once it holds the number of commands; the target is stopped at the end.
    PlistDict record(qsizetype commands)
    {
        QElapsedTimer timer;
        timer.start();
        // While the target starts, the file may be absent or unreadable, so a failed read just
        // leads to another try, for about ten seconds; after that an empty dictionary comes back.
        // With 0 commands the wait is for the record alone.
        for (;;) {
            const std::optional<PlistValue> value = PropertyList::readFile(recordPath());
            if (value && value->isDict()) {
                const PlistDict& dict = value->toDict();
                const qint64 pid = dict.value(u"pid"_s).toInt64();
                // Noted before the commands are counted, so that TearDown ends the target even if
                // they never come. Later reads find the same pid, which is listed once.
                if (std::find(m_started.begin(), m_started.end(), pid) == m_started.end())
                    m_started.push_back(pid);
                if (qsizetype(dict.value(u"commands"_s).toArray().size()) >= commands)
                    return dict;
            }
            if (timer.elapsed() > 10'000)
                return {};
            QThread::msleep(20);
        }
    }

    ScriptRunner::Outcome run(const QString& script, const QStringList& items = {})
    {
        return ScriptRunner::run(script, items, m_limits);
    }

    QTemporaryDir m_dir;
    ScriptRunner::Limits m_limits;
    // Processes for TearDown to end: those record() has seen and those a test adds itself.
    std::vector<qint64> m_started;
};

PlistArray plistArray(const QStringList& list)
{
    return PlistArray(list.cbegin(), list.cend());
}

QString launcherScript(const QString& application, const QStringList& paths)
{
    QString script = u"tell application "_s + lit(application) + u"\nopen { "_s;
    for (qsizetype i = 0; i < paths.size(); ++i)
        script += (i ? u",POSIX file "_s : u"POSIX file "_s) + lit(paths[i]);
    return script + u"}\nend tell\n"_s;
}

TEST_F(ScriptRunnerTest, OpenStartsTheApplicationWithThePathsThenDeliversToIt)
{
    ChildLogFile log;
    const QString app = targetBundle();
    const QStringList first = {u"/var/tmp/__QORA_PRINTER_LIST__1"_s, u"/docs/a \"b\" \\c.pdf"_s};
    // The application is not running yet, so the paths travel as launch arguments and no command
    // is awaited.
    const ScriptRunner::Outcome started = run(launcherScript(app, first));
    ASSERT_TRUE(started.succeeded) << started.errorMessage.toStdString();
    EXPECT_EQ(record(0).value(u"launchArguments"_s), PlistValue(plistArray(first)));

    // Now the application runs, and the same kind of script reaches it as a command. record(1)
    // returns on one or more, hence the exact size check after it.
    const ScriptRunner::Outcome delivered = run(launcherScript(app, {u"/docs/later.pdf"_s}));
    ASSERT_TRUE(delivered.succeeded) << delivered.errorMessage.toStdString();
    const PlistDict afterwards = record(1);
    ASSERT_EQ(afterwards.value(u"commands"_s).toArray().size(), 1u);
    EXPECT_EQ(afterwards.value(u"commands"_s).toArray()[0],
              PlistValue(ScriptCommand::open({u"/docs/later.pdf"_s}).toMessage()));
    // The started copy's log lines reach the file the environment names.
    EXPECT_TRUE(log.lines().contains(u"endpoint-target: listening"_s)) << log.lines().join(u'|').toStdString();
    EXPECT_TRUE(log.lines().contains(u"endpoint-target: received open"_s));
}

TEST_F(ScriptRunnerTest, AppletHandlerStartsTheApplicationAndDropsTheFiles)
{
    const QString app = targetBundle(u"Sample.app"_s);
    // Turns /tmp/x/Sample.app into tmp:x:Sample.app:, the colon form: the first slash goes, the
    // others become colons, and one more ends the path.
    const QString classicPath = app.mid(1).replace(u'/', u':') + u':';
    const QString script = u"on open (theList)\r\r\tset theProfile to \"P\"\r\tset thePrinter to "_s +
                           lit(u"http\thost:8080\tprinter"_s) +
                           u"\r\tset theTabIndex to 0\r\tset theOption to \"\"\r\tset theOption to theOption & "_s +
                           lit(u"<plist>\n</plist>\n"_s) +
                           u"\r\tignoring application responses\r\tset thisItemList to {}\r"
                           u"\trepeat with thisObj in theList\r\t\tset end of thisItemList to thisObj as alias\r"
                           u"\tend repeat\r\ttell application "_s +
                           lit(classicPath) +
                           u"\r\t\tactivate\r\t\tdrop files every item of thisItemList option theOption printer "
                           u"thePrinter profile theProfile currentTab theTabIndex with direct and passPrintOrderDlg\r"
                           u"\tend tell\r\tend ignoring\r\rend open\r"_s;
    const QStringList items = {u"/d/one.pdf"_s, u"/d/two.ps"_s};
    const ScriptRunner::Outcome outcome = run(script, items);
    ASSERT_TRUE(outcome.succeeded) << outcome.errorMessage.toStdString();
    const PlistDict got = record(1);
    // The activate line starts the application without arguments, so the files arrive by the drop
    // command alone.
    EXPECT_EQ(got.value(u"launchArguments"_s), PlistValue(PlistArray()));
    ASSERT_EQ(got.value(u"commands"_s).toArray().size(), 1u);
    const PlistDict expected{{SK::kFilePathList, plistArray(items)},
                             {SK::kPrintOption, u"<plist>\n</plist>\n"_s},
                             {SK::kToPrinter, u"http\thost:8080\tprinter"_s},
                             {SK::kProfileName, u"P"_s},
                             {SK::kIsPrintWithoutDlg, true},
                             {SK::kIsPassPrintOrderDlg, true}};
    EXPECT_EQ(got.value(u"commands"_s).toArray()[0], PlistValue(ScriptCommand::dropFiles(expected).toMessage()));
}

TEST_F(ScriptRunnerTest, SecondLaunchWithPathsHandsThemOverAndEnds)
{
    const QString app = targetBundle();
    ASSERT_TRUE(run(u"tell application "_s + lit(app) + u"\nactivate\nend tell"_s).succeeded);
    // Called for its wait: the first copy has written its record, and is noted for TearDown,
    // before the second starts.
    record(0);
    QProcess second;
    // Started directly, not through the runner. The running copy must get the path, and this one
    // must end by itself with code 0.
    second.start(app + u"/Contents/MacOS/fern-endpoint-target"_s, {u"/docs/x.pdf"_s});
    ASSERT_TRUE(second.waitForFinished(10'000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    const PlistDict got = record(1);
    ASSERT_EQ(got.value(u"commands"_s).toArray().size(), 1u);
    EXPECT_EQ(got.value(u"commands"_s).toArray()[0], PlistValue(ScriptCommand::open({u"/docs/x.pdf"_s}).toMessage()));
}

TEST_F(ScriptRunnerTest, FailuresComeBackAsTheScriptsErrorMessage)
{
    // Keeps the case that never listens short, as it has to use up the whole limit.
    m_limits.launchMs = 300;
    const QString missing = m_dir.filePath(u"Missing.app"_s);
    const QString quitting = shellBundle(u"Quits.app"_s, u"exit 0"_s);
    const QString pidFile = m_dir.filePath(u"sleeper.pid"_s);
    // exec replaces the shell but keeps its process ID, so the number echo writes is also that of
    // sleep.
    const QString sleeping = shellBundle(u"Sleeps.app"_s, u"echo $$ > '"_s + pidFile + u"'\nexec sleep 30"_s);
    // The first two cases share a message but fail at different points: "Finder" is refused when
    // the script is read, while the missing bundle has a well-formed path with nothing there.
    const struct {
        const char* name;
        QString script;
        QString error;
    } cases[] = {
        {"not compiled", u"tell application \"Finder\"\nactivate\nend tell"_s, u"Can't get application \"Finder\"."_s},
        {"no bundle", launcherScript(missing, {u"/x"_s}), u"Can't get application "_s + lit(missing) + u'.'},
        {"ends at once", launcherScript(quitting, {u"/x"_s}),
         u"The application "_s + lit(quitting) + u" ended before it took commands."_s},
        {"never listens", u"tell application "_s + lit(sleeping) + u"\nactivate\nend tell"_s,
         u"The application "_s + lit(sleeping) + u" did not start in time."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScriptRunner::Outcome outcome = run(c.script);
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(outcome.errorMessage, c.error);
    }
    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    // The sleeper writes no record, so record() cannot note it and its pid is added here for
    // TearDown.
    m_started.push_back(pid.readAll().trimmed().toLongLong());
}

// A copy that cannot listen says why at once, and ends: the runner reports its reason, not a
// time-out, and neither side logs the reason over and over.
TEST_F(ScriptRunnerTest, AStartedCopyThatCannotListenFailsWithItsReason)
{
    m_limits.launchMs = 5'000; // far more than a copy needs to start and report
    const QString app = targetBundle();
    // A short base under /tmp leaves the first case well within the socket path limit, so that it
    // fails for its permissions and not its length.
    QTemporaryDir shortBase(u"/tmp/fh-XXXXXX"_s);
    ASSERT_TRUE(shortBase.isValid());
    const QString open = shortBase.filePath(u"open"_s);
    // This folder name alone has 121 characters, more than the 108 bytes Linux gives a socket
    // path.
    const QString longPath = shortBase.filePath(u"r"_s) + QString(120, u'x');
    const struct {
        const char* name;
        QString runtime;
        QString reason;
    } cases[] = {
        {"runtime folder open to others", open,
         u"\""_s + open + u"/fernharbour\" is not a private folder of this user"_s},
        {"socket path too long", longPath, u"the socket path is too long ("_s},
    };
    ASSERT_TRUE(QDir().mkpath(open + u"/fernharbour"_s));
    // Mode 0755 lets other users read and enter the folder. chmod sets it outright, since the mode
    // that mkpath gives depends on the umask.
    ASSERT_EQ(::chmod(QFile::encodeName(open + u"/fernharbour"_s).constData(), 0755), 0);
    ASSERT_TRUE(QDir().mkpath(longPath));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedEnv env("XDG_RUNTIME_DIR", c.runtime);
        ChildLogFile log;
        const ScriptRunner::Outcome outcome = run(u"tell application "_s + lit(app) + u"\nactivate\nend tell"_s);
        EXPECT_FALSE(outcome.succeeded);
        const QString prefix = u"The application "_s + lit(app) + u" cannot take commands: "_s;
        // Compares just the start, because the second reason goes on after its open bracket.
        EXPECT_TRUE(outcome.errorMessage.startsWith(prefix + c.reason)) << outcome.errorMessage.toStdString();
        EXPECT_EQ(log.lines().filter(u"cannot listen"_s).size(), 1) << log.lines().join(u'\n').toStdString();
        EXPECT_LE(log.lines().size(), 4) << "one look per process, no polling: "
                                         << log.lines().join(u'\n').toStdString();
    }
}

} // namespace
