// The applet template and the applet runner as processes, from the built bundle: the template
// started as the printing application starts it, the runner as an applet's launcher runs it.
#include "ChildLogFile.h"
#include "Common/AppPreference.h"
#include "Common/PreferenceKeys.h"
#include "Common/StringExtensions.h"
#include "FernQuill/AppletScript.h"
#include "Platform/Bundle.h"
#include "Platform/Folders.h"
#include "Platform/Log.h"
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"
#include "PrintServerSim.h"
#include "PrintTo.h"
#include "SampleDocument.h"
#include "tools/support/ProcessScan.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Upper bound for the waits on other processes. Each wait ends as soon as its condition holds, so
// the full 30 seconds are spent only when something goes wrong.
constexpr int kWaitMs = 30'000;
const QString kSample = QStringLiteral(FERN_SAMPLE_BUNDLE);
// Built from kSample while the program starts, so it has to stay below it: objects like these are
// initialised in the order of their definition.
const QString kTemplate = kSample + u"/Contents/Resources/NUVRA_AppletForge.app/Contents/MacOS/NUVRA_AppletForge"_s;

// A missing or unreadable file reads as empty, so a comparison with the expected text fails
// instead of stopping the test.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// lstat() looks at the entry itself, so a link in place of the file would show its own mode and
// not its target's. The mask drops the file type: a regular file with st_mode 0100600 gives 0600.
// A failed call gives 0.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The folder and the log are members, so each test starts with an empty folder and counts only the
// log lines of its own processes.
class AppletProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application code called from this process is pointed at the same sample bundle the
        // child processes are started from.
        Platform::Bundle::setMainBundlePath(kSample);
        ASSERT_TRUE(m_dir.isValid());
    }

    // Runs the template to its end; its exit code.
    static int runTemplate()
    {
        QProcess process;
        process.start(kTemplate, {});
        if (!process.waitForFinished(kWaitMs))
            process.kill();
        // Returns at once if the process has already ended. After a kill it collects the child, so
        // that the exit status read next is final.
        process.waitForFinished(5'000);
        // A crashed or killed template gives -1, which stays apart from the exit code 1 of a
        // refusal.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // As the printing application saves an applet: the hand-over, then the template started
    // detached; done when the launcher file is in place.
    bool saveApplet(const QString& appletPath, const QString& script)
    {
        AppPreference::sharedInstance().makeDroplet(appletPath, script);
        // completeBaseName() cuts off only the last suffix: "Print Here.app" leads to "Print
        // Here.desktop", and a name with further dots keeps them.
        const QString launcher =
            QFileInfo(appletPath).absolutePath() + u'/' + QFileInfo(appletPath).completeBaseName() + u".desktop"_s;
        // The wait runs the event loop between its checks. False means the launcher file did not
        // appear in time, so callers assert on the result before they look at the applet.
        return QTest::qWaitFor([&] { return QFile::exists(launcher); }, kWaitMs);
    }

    // Hidden entries are listed too, so that a working folder left behind under a dot name shows
    // up. QDir sorts by name by default, which lets the tests compare with a fixed list.
    QStringList siblings() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Counts the lines that contain the fragment, with case respected; the tests compare with an
    // exact count to catch repeated messages.
    int logLines(const QString& fragment) const { return int(m_log.lines().filter(fragment).size()); }

    QTemporaryDir m_dir;
    ChildLogFile m_log;
};

TEST_F(AppletProcessTest, TheTemplateBuildsTheAppletAndItsLauncherFile)
{
    // Quote, dollar sign, percent sign and blanks in one name: the first three need escaping in
    // the launcher's Exec line, and the blanks need the quotes around the path.
    const QString name = u"My \"$5\" 100% Applet"_s;
    const QString applet = m_dir.filePath(name + u".app"_s);
    // The lines end in carriage returns alone. The bytes are compared below, so a conversion of
    // line ends on the way through the template would show.
    const QString script = u"on open (theList)\r\rend open\r"_s;
    ASSERT_TRUE(saveApplet(applet, script)) << m_log.lines().join(u'\n').toStdString();

    const std::optional<Platform::PlistValue> info =
        Platform::PropertyList::readFile(applet + u"/Contents/Info.plist"_s);
    // Asserted, not just expected, because the following lines use the dictionary.
    ASSERT_TRUE(info && info->isDict());
    EXPECT_EQ(info->toDict().value(u"CFBundleExecutable"_s), Platform::PlistValue(u"AppletRunner"_s));
    EXPECT_EQ(info->toDict().value(u"CFBundleName"_s), Platform::PlistValue(name));
    EXPECT_EQ(info->toDict().value(u"CFBundlePackageType"_s), Platform::PlistValue(u"APPL"_s));
    EXPECT_EQ(contents(applet + u"/Contents/Resources/Script.txt"_s), script.toUtf8());
    // The script may be read and written by its owner alone.
    EXPECT_EQ(modeOf(applet + u"/Contents/Resources/Script.txt"_s), 0600u);
    EXPECT_TRUE(QFileInfo(applet + u"/Contents/MacOS/AppletRunner"_s).isExecutable());
    for (const char* library : {"libfernplatform.so", "libfernplatformwindows.so"})
        EXPECT_TRUE(QFile::exists(applet + u"/Contents/Frameworks/"_s + QString::fromLatin1(library))) << library;

    const QString runner = applet + u"/Contents/MacOS/AppletRunner"_s;
    QString quoted = runner;
    // Two layers of escaping: the desktop file format turns each double backslash into one, and
    // that one then escapes the quote or dollar inside the quoted argument. A percent sign is
    // doubled because it would start a field code. The name My "$5" 100% Applet becomes My
    // \\"\\$5\\" 100%% Applet. No step adds a character that a later one replaces, so their order
    // does not matter.
    quoted.replace(u"\""_s, u"\\\\\""_s).replace(u"$"_s, u"\\\\$"_s).replace(u"%"_s, u"%%"_s);
    // The Name line carries the name unescaped. %F stands outside the quotes with a single percent
    // sign, because the launcher has to replace it with the list of files.
    EXPECT_EQ(QString::fromUtf8(contents(m_dir.filePath(name + u".desktop"_s))),
              u"[Desktop Entry]\nType=Application\nName="_s + name + u"\nTerminal=false\nExec=\""_s + quoted +
                  u"\" %F\n"_s);
    EXPECT_EQ(siblings(), (QStringList{name + u".app"_s, name + u".desktop"_s})) << "no folder left beside it";
    const Platform::UserDefaults& defaults = Platform::UserDefaults::standardUserDefaults();
    EXPECT_FALSE(QFile::exists(defaults.stringForKey(PreferenceKeys::kAppletPath))) << "the hand-over is deleted";
    EXPECT_FALSE(QFile::exists(defaults.stringForKey(PreferenceKeys::kAppletScript)));
}

TEST_F(AppletProcessTest, AnEarlierAppletIsReplacedAndADocumentLeftAlone)
{
    const QString applet = m_dir.filePath(u"Twice.app"_s);
    ASSERT_TRUE(saveApplet(applet, u"first"_s));
    // saveApplet() takes the launcher file as the sign that the template is done. With the first
    // one still there, the second wait would end at once and the script could be read before it is
    // replaced.
    ASSERT_TRUE(QFile::remove(m_dir.filePath(u"Twice.desktop"_s)));
    ASSERT_TRUE(saveApplet(applet, u"second"_s));
    EXPECT_EQ(contents(applet + u"/Contents/Resources/Script.txt"_s), "second");
    // The replaced applet leaves no backup or working folder behind.
    EXPECT_EQ(siblings(), (QStringList{u"Twice.app"_s, u"Twice.desktop"_s}));

    // A document that merely has an applet's suffix: the name alone must not be enough to get it
    // replaced.
    const QString document = writeSampleDocument(m_dir, u"Report.app"_s);
    const QByteArray before = contents(document);
    // Called directly because saveApplet() would wait for a launcher file that must not appear
    // here. The log line is the sign that the template has made its decision.
    AppPreference::sharedInstance().makeDroplet(document, u"third"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return logLines(u"something other than an applet is at"_s) == 1; }, kWaitMs));
    EXPECT_EQ(contents(document), before);
    EXPECT_FALSE(QFile::exists(m_dir.filePath(u"Report.desktop"_s)));
    // Three entries: the applet and launcher file from above, and the document.
    EXPECT_EQ(siblings().size(), 3) << siblings().join(u", "_s).toStdString();
}

// Hand-over files the template refuses: nothing is written beside the path, one line is logged.
TEST_F(AppletProcessTest, RefusedHandOversWriteNothing)
{
    // The hand-over files are written here by hand instead of through makeDroplet(), so that they
    // can hold content the application would not save.
    const QString folder = *Platform::Folders::privateTemporaryFolder();
    const QString pathFile = folder + u"/path.txt"_s;
    const QString scriptFile = folder + u"/Script.txt"_s;
    const QString applet = m_dir.filePath(u"Refused.app"_s);
    // Each row spoils one thing and keeps the rest valid, so a refusal can be traced to it. Path
    // and script are raw bytes, which allows for a script that is not text: 0xFF and 0xFE never
    // occur in UTF-8.
    const struct {
        const char* name;
        QByteArray path;
        QByteArray script;
        bool scriptAsLink;
        qint64 scriptSize; // of zeros appended
    } cases[] = {
        {"relative path", "Refused.app", "s", false, 0},
        {"missing folder", QFile::encodeName(m_dir.filePath(u"missing/Refused.app"_s)), "s", false, 0},
        {"script not UTF-8", QFile::encodeName(applet), "\xff\xfe", false, 0},
        {"script a link", QFile::encodeName(applet), "s", true, 0},
        {"script over the cap", QFile::encodeName(applet), "s", false, 32 * 1024 * 1024},
    };
    Platform::UserDefaults& defaults = Platform::UserDefaults::standardUserDefaults();
    // The template is started without arguments and finds both files through these preferences, so
    // they have to be written out before the first run. The value comes before the key.
    defaults.setObject(pathFile, PreferenceKeys::kAppletPath);
    defaults.setObject(scriptFile, PreferenceKeys::kAppletScript);
    ASSERT_TRUE(defaults.synchronize());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both names are cleared for each case. A link left at the script's name would otherwise
        // send the next case's script into its target.
        QFile::remove(pathFile);
        QFile::remove(scriptFile);
        QFile path(pathFile);
        ASSERT_TRUE(path.open(QIODevice::WriteOnly));
        path.write(c.path);
        path.close();
        // The link's target lies one level above the test folder, so that the folder can still be
        // expected to be empty. It is therefore removed by hand at the end of the case.
        const QString written = c.scriptAsLink ? m_dir.filePath(u"../script-target"_s) : scriptFile;
        QFile script(written);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(c.script);
        // One byte of script plus 32 MiB makes 33,554,433 bytes, a single byte more than 32 MiB.
        if (c.scriptSize > 0)
            script.resize(script.size() + c.scriptSize);
        script.close();
        if (c.scriptAsLink) {
            ASSERT_TRUE(QFile::link(written, scriptFile));
        }
        // The log grows from case to case, so the line count is taken afresh before each run.
        const int before = int(m_log.lines().size());
        EXPECT_EQ(runTemplate(), 1);
        EXPECT_EQ(m_log.lines().size(), before + 1) << m_log.lines().join(u'\n').toStdString();
        EXPECT_EQ(siblings(), QStringList());
        if (c.scriptAsLink)
            QFile::remove(written);
    }
}

// An applet of the simulator's destination with direct print, started with a document.
class AppletRunnerTest : public AppletProcessTest {
protected:
    void SetUp() override
    {
        // Sets the bundle path, which has to be in place before the applet is saved below.
        AppletProcessTest::SetUp();
        ASSERT_TRUE(m_sim.start()) << m_sim.errorString().toStdString();
        m_sim.setScenario(u"printers"_s, u"SMP01Sample,SMP01SavedQueue"_s);
        AppletScriptSettings settings;
        settings.profileTitle = u"Default"_s;
        // Fields separated by tabs. The address is the running simulator's, so it has to be
        // started first; SavedQueue is the printer name looked for later in the start requests.
        settings.destinationText = m_sim.hostPort() + u"\thttp\tSavedQueue\t3\t0\tSaved"_s;
        // One option with one value, looked for later as CL_COLMD=2 in the job's options.
        settings.optionXml = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                             u"<key>CL_COLMD</key><integer>2</integer></dict></plist>"_s;
        settings.applicationPath = toClassicPath(kSample);
        settings.direct = true;
        settings.passPrintOrderDlg = true;
        // The applet is made by the real template, so every runner test also needs the template to
        // work.
        ASSERT_TRUE(saveApplet(m_applet, appletScript(settings, true)));
    }

    void TearDown() override
    {
        // Stops the copy a test started itself; the loop below deals with copies started by the
        // runner.
        if (m_app.state() != QProcess::NotRunning) {
            m_app.kill();
            m_app.waitForFinished(5'000);
        }
        // A copy the runner started quits after its run. The next test must not meet it: its
        // socket goes with this test's files, and its close would take the next copy's socket.
        const QByteArray logEntry = QByteArray(Platform::Log::kLogFileVariable) + '=' + QFile::encodeName(m_log.path());
        // The entry has the form of an environment variable naming this test's log file, which
        // picks out the copies belonging to this test.
        for (const pid_t pid : processesStartedWith(kSample + u"/Contents/MacOS/FernQuill"_s, logEntry)) {
            // These copies are not children of this process and cannot be waited for as such, so
            // their entry in /proc is polled. They get the full time to quit by themselves before
            // being killed.
            if (!QTest::qWaitFor([pid] { return !QFileInfo::exists(u"/proc/%1/exe"_s.arg(pid)); }, kWaitMs))
                ::kill(pid, SIGKILL);
        }
    }

    // The runner as the launcher file's Exec line runs it; its exit code.
    int runApplet(const QStringList& files)
    {
        QProcess runner;
        // The files take the place of %F in the launcher file.
        runner.start(m_applet + u"/Contents/MacOS/AppletRunner"_s, files);
        if (!runner.waitForFinished(kWaitMs))
            runner.kill();
        runner.waitForFinished(5'000);
        return runner.exitStatus() == QProcess::NormalExit ? runner.exitCode() : -1;
    }

    // Counts the finished sessions. "At least" ends the wait even if there are too many; a test
    // that allows only one checks the exact number afterwards.
    bool waitForSessions(int count) const
    {
        return QTest::qWaitFor([&] { return m_sim.commandLog().filter(u"FQ_END"_s).size() >= count; }, kWaitMs);
    }

    void expectTheSavedSettings(int session) const
    {
        // The ampersand closes the value, so that 20 or 25 would not pass for 2.
        EXPECT_TRUE(m_sim.jobFile(session, u"options.txt"_s).contains("CL_COLMD=2&"))
            << m_sim.jobFile(session, u"options.txt"_s).toStdString();
        // Requests are numbered from 1. Only those that start a session are checked for the
        // printer's name.
        for (int n = 1; n <= m_sim.requestCount(); ++n) {
            const QByteArray request = m_sim.request(n);
            if (request.contains("X_COMMAND=FQ_START")) {
                EXPECT_TRUE(request.contains("X_PRINTER=SavedQueue")) << request.toStdString();
            }
        }
        // Direct printing has to go ahead without showing the options to the user.
        EXPECT_EQ(logLines(u"###### option window shown"_s), 0);
    }

    PrintServerSim m_sim;
    // Uses the folder of the base class, which is constructed before this member. The blank in the
    // name puts a path with a space through the whole run.
    QString m_applet = m_dir.filePath(u"Print Here.app"_s);
    QProcess m_app;
};

TEST_F(AppletRunnerTest, ADocumentIsPrintedWithTheSavedSettingsStartingTheApplication)
{
    EXPECT_EQ(runApplet({writeSampleDocument(m_dir, u"a.pdf"_s)}), 0) << m_log.lines().join(u'\n').toStdString();
    // The runner's exit code does not show that the job has reached the server, so the end of the
    // session is awaited separately.
    ASSERT_TRUE(waitForSessions(1)) << m_log.lines().join(u'\n').toStdString();
    expectTheSavedSettings(1);
    EXPECT_EQ(m_sim.commandLog().filter(u"FQ_END"_s).size(), 1);
}

TEST_F(AppletRunnerTest, ADocumentIsHandedToTheRunningApplication)
{
    m_app.start(kSample + u"/Contents/MacOS/FernQuill"_s, {});
    // The runner may only start once the application is listening; before that it could find no
    // running copy to hand the document to.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logLines(u"###### FernQuill listening"_s) == 1; }, kWaitMs));
    EXPECT_EQ(runApplet({writeSampleDocument(m_dir, u"b.pdf"_s)}), 0) << m_log.lines().join(u'\n').toStdString();
    ASSERT_TRUE(waitForSessions(1)) << m_log.lines().join(u'\n').toStdString();
    expectTheSavedSettings(1);
    EXPECT_EQ(logLines(u"###### FernQuill listening"_s), 1) << "no second copy; the log:\n"
                                                            << m_log.lines().join(u'\n').toStdString();
}

TEST_F(AppletRunnerTest, AScriptThatCannotBeReadIsReportedOnceAndNothingSent)
{
    ASSERT_TRUE(QFile::remove(m_applet + u"/Contents/Resources/Script.txt"_s));
    // Not run through runApplet(), which waits for the runner to end by itself: here it stays open
    // with its alert until it is told to stop.
    QProcess runner;
    runner.start(m_applet + u"/Contents/MacOS/AppletRunner"_s, {writeSampleDocument(m_dir, u"c.pdf"_s)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return logLines(u"Error: "_s) == 1; }, kWaitMs));
    // The alert has to be up before the signal is sent, otherwise the runner could end without
    // having shown it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logLines(u"###### alert: "_s) == 1; }, kWaitMs));
    ::kill(pid_t(runner.processId()), SIGTERM);
    ASSERT_TRUE(runner.waitForFinished(kWaitMs));
    // The runner still returns its own failure code after the SIGTERM.
    EXPECT_EQ(runner.exitCode(), 1);
    EXPECT_EQ(m_sim.requestCount(), 0);
}

} // namespace
