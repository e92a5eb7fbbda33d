/*
 * Runs the application delegate against a simulated printer and checks what follows from each way
 * of handing it documents: launch arguments, opens, script commands and the file panel. Much of
 * the work goes on in the event loop after a call returns, so the tests wait for the option
 * window, a job or a quit, and use a short fixed wait to show that something did not happen.
 * Alerts, beeps and quits are collected in fixture members that keep growing, so tests with
 * several cases reset them. A run has to end, usually by Cancel, before the next one can start.
 */
#include "FernQuill/Windows/FernQuillAppDelegate.h"

#include "Common/AppPreference.h"
#include "Common/PreferenceKeys.h"
#include "Common/Windows/MenuUtil.h"
#include "FernLoft/Windows/ChooserSheetConroller.h"
#include "FernLoft/Windows/PreferenceWinController.h"
#include "FernQuill/AppKeys.h"
#include "Platform/Panels.h"
#include "RunFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using Platform::PlistArray;
using Platform::PlistDict;
namespace SK = Platform::ScriptCommandKeys;

namespace {

class FernQuillAppDelegateTest : public RunFixture {
protected:
    // Builds a print command that skips the option window. With passPrintOrder false the print
    // order window still appears and has to be answered, or the command does not get as far as
    // sending.
    PlistDict directPrint(const QStringList& paths, bool passPrintOrder)
    {
        // The print options travel as XML text inside the dictionary, not as a nested dictionary.
        // The value 2 for CL_COLMD comes out in the job's options as "CL_COLMD=2&".
        PlistDict arguments{{SK::kFilePathList, PlistArray(paths.cbegin(), paths.cend())},
                            {SK::kToPrinter, destinationText()},
                            {SK::kPrintOption, xmlText(PlistDict{{u"CL_COLMD"_s, qint64(2)}})},
                            {SK::kIsPrintWithoutDlg, true}};
        // The key is left out rather than set to false, so the tests that need the print order
        // window rely on its absence.
        if (passPrintOrder)
            arguments.insert(SK::kIsPassPrintOrderDlg, true);
        return arguments;
    }
};

// Paths given at launch turn on auto-quit, unlike documents opened later, and the main window
// stays hidden because the option window is all the user needs.
TEST_F(FernQuillAppDelegateTest, FilesAtLaunchStartOneRunAndTurnOnAutoQuit)
{
    const QStringList paths{document(u"a.pdf"_s), document(u"b.pdf"_s), document(u"c.pdf"_s)};
    launch(paths);
    ASSERT_TRUE(waitForShownWindow());
    EXPECT_EQ(window().filePathArray(), paths);
    EXPECT_EQ(runsStarted(), 1);
    EXPECT_TRUE(m_delegate->collector().isAutoQuit());
    EXPECT_FALSE(m_delegate->mainWindow()->isVisible()) << "documents need no main window";
}

// Four opens follow each other with no wait between them. The accepted a and b must gather into
// one run, although the two refusals between them each raise an alert.
TEST_F(FernQuillAppDelegateTest, BurstOfOpensIsOneRunAlsoWithAnAlertInTheMiddle)
{
    launch();
    EXPECT_TRUE(m_delegate->mainWindow()->isVisible());
    const QString a = document(u"a.pdf"_s);
    const QString b = document(u"b.pdf"_s);
    const QString missing = m_dir.filePath(u"missing.pdf"_s);
    EXPECT_TRUE(m_delegate->applicationOpenFile(a));
    // The return value tells whether the path was taken. A missing file and a folder both give
    // false, but with different alert titles.
    EXPECT_FALSE(m_delegate->applicationOpenFile(missing));
    EXPECT_FALSE(m_delegate->applicationOpenFile(m_dir.path()));
    EXPECT_TRUE(m_delegate->applicationOpenFile(b));
    ASSERT_TRUE(waitForShownWindow());
    EXPECT_EQ(window().filePathArray(), (QStringList{a, b}));
    EXPECT_EQ(runsStarted(), 1);
    EXPECT_FALSE(m_delegate->collector().isAutoQuit());

    // The alerts stand in the order of the refused calls: first the missing file, then the folder.
    ASSERT_EQ(m_alerts.size(), 2u);
    EXPECT_EQ(m_alerts[0].messageText, u"File not found"_s);
    EXPECT_TRUE(m_alerts[0].informativeText.contains(missing)) << m_alerts[0].informativeText.toStdString();
    EXPECT_EQ(m_alerts[1].messageText, u"Error"_s);
    EXPECT_EQ(m_alerts[1].informativeText, u"A folder cannot be printed. Choose the files inside it."_s);
}

TEST_F(FernQuillAppDelegateTest, DocumentsOpenedDuringARunStartTheNextOne)
{
    launch();
    m_delegate->applicationOpenFile(document(u"a.pdf"_s));
    ASSERT_TRUE(waitForShownWindow());
    const QString later = document(u"later.pdf"_s);
    m_delegate->applicationOpenFile(later);
    // Gives a second run time to start by mistake. The count must still be 1, since the later
    // document waits for the first run to end.
    QTest::qWait(200);
    EXPECT_EQ(runsStarted(), 1);
    // Cancel ends the first run, and that is what lets the waiting document start a run of its
    // own.
    window().cancelButton();
    ASSERT_TRUE(waitForShownWindow());
    EXPECT_EQ(window().filePathArray(), QStringList{later});
    EXPECT_EQ(runsStarted(), 2);
}

TEST_F(FernQuillAppDelegateTest, DropFilesWhileTheWindowIsShownOnlyBeeps)
{
    launch();
    m_delegate->applicationOpenFile(document(u"a.pdf"_s));
    ASSERT_TRUE(waitForShownWindow());
    // The command arrives in the middle of a run, so it is dropped with a beep. Neither its
    // arguments nor its auto-quit may leak into the run that is already shown.
    m_delegate->doScriptCommand(directPrint({document(u"b.pdf"_s)}, true));
    EXPECT_EQ(m_beeps, 1);
    EXPECT_FALSE(window().holdsScriptArguments());
    EXPECT_FALSE(m_delegate->collector().isAutoQuit());
}

TEST_F(FernQuillAppDelegateTest, DirectPrintSendsEveryFileWithItsOptionsAndQuits)
{
    launch();
    const QStringList paths{document(u"a.pdf"_s), document(u"b.pdf"_s)};
    m_delegate->handleScriptCommand(Platform::ScriptCommand::dropFiles(directPrint(paths, true)));
    // The failure text carries the simulator's log and the first alert, because a refused file
    // would otherwise look like a bare timeout.
    ASSERT_TRUE(waitForJobs(2)) << m_sim.commandLog().join(u'\n').toStdString() << " alerts " << m_alerts.size()
                                << (m_alerts.empty() ? std::string() : m_alerts[0].informativeText.toStdString());
    // Sessions are numbered from 1, and the options of the one command must reach both jobs, not
    // just the first.
    for (int session = 1; session <= 2; ++session) {
        const QByteArray options = m_sim.jobFile(session, u"options.txt"_s);
        EXPECT_TRUE(options.contains("CL_COLMD=2&")) << options.toStdString();
    }
    // JJN holds the file name, so these two checks also prove that the jobs were sent in the order
    // of the command's paths.
    EXPECT_TRUE(m_sim.jobFile(1, u"options.txt"_s).contains("JJN=a.pdf"));
    EXPECT_TRUE(m_sim.jobFile(2, u"options.txt"_s).contains("JJN=b.pdf"));
    EXPECT_FALSE(window().isShown());
    EXPECT_FALSE(window().holdsScriptArguments());
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_quits == 1; }, kWaitMs)) << "auto-quit after the last job";
}

// A direct print shows its progress alone; the menu's window comes back after it unless the
// application quits.
TEST_F(FernQuillAppDelegateTest, DirectPrintHidesTheMainWindowWhileItRuns)
{
    struct Case {
        const char* name;
        // Whether the application loses activation before the command. That counts as use by the
        // user and rules out auto-quit.
        bool deactivatedFirst;
        // Decides the expected quit count as well: a window that comes back means 0 quits, one
        // that stays hidden means 1.
        bool shownAfter;
    };
    const Case cases[] = {
        {"launched for the script: quits", false, false},
        {"used before: stays", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old delegate must be gone before the new one is built. Assigning the new pointer
        // alone would construct the second delegate while the first still lives.
        m_delegate.reset();
        m_delegate = std::make_unique<FernQuillAppDelegate>([this] { ++m_quits; });
        m_quits = 0;
        launch();
        ASSERT_TRUE(m_delegate->mainWindow()->isVisible());
        if (c.deactivatedFirst)
            m_delegate->applicationWillResignActive();
        // Keeps the job in the sending state for a while. Without the delay it could start and
        // finish between two polls, and the wait for isSending would time out.
        m_sim.setScenario(u"FQ_IMAGE.delay-ms"_s, u"300"_s);
        m_delegate->doScriptCommand(directPrint({document(u"a.pdf"_s)}, true));
        ASSERT_TRUE(QTest::qWaitFor([] { return ProgressWinController::sharedInstance().isSending(); }, kWaitMs));
        EXPECT_FALSE(m_delegate->mainWindow()->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([] { return !ProgressWinController::sharedInstance().isSending(); }, kWaitMs));
        // Lets events queued at the end of sending run before the window and the quit count are
        // read.
        QTest::qWait(50);
        EXPECT_EQ(m_delegate->mainWindow()->isVisible(), c.shownAfter);
        EXPECT_EQ(m_quits, c.shownAfter ? 0 : 1);
        // The next case sets its own delay, and later requests should not inherit this one.
        m_sim.clearScenario();
    }
}

TEST_F(FernQuillAppDelegateTest, DirectPrintShowsThePrintOrderWindowWhoseCancelSendsNothing)
{
    launch();
    m_delegate->applicationWillResignActive();
    QTimer poll;
    poll.setInterval(20);
    // Answers the print order window from the event loop, whenever it appears. The timer stops
    // itself before clicking, so Cancel is clicked once and the stopped timer doubles as the sign
    // that the window was seen.
    QObject::connect(&poll, &QTimer::timeout, [&poll] {
        if (PrintOrderWinController::sharedInstance().window()->isVisible()) {
            poll.stop();
            PrintOrderWinController::sharedInstance().clickedCancel();
        }
    });
    // Started before the command, so that the window is answered even if it comes up while the
    // command is still being handled.
    poll.start();
    m_delegate->doScriptCommand(directPrint({document(u"a.pdf"_s), document(u"b.pdf"_s)}, false));
    ASSERT_TRUE(QTest::qWaitFor([&poll] { return !poll.isActive(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_delegate->collector().isRunActive(); }, kWaitMs));
    // Time in which a job sent in spite of the Cancel would reach the simulator and raise the
    // request count.
    QTest::qWait(300);
    EXPECT_EQ(m_sim.requestCount(), 0);
    EXPECT_EQ(ProgressWinController::sharedInstance().jobCount(), 0);
    EXPECT_FALSE(window().holdsScriptArguments()) << "cleared with the cancelled print order";
    EXPECT_EQ(m_quits, 0) << "deactivated before the command: no auto-quit";
}

// The counterpart of the cancelled case: OK with the order left unchanged sends a.pdf as session 1
// and b.pdf as session 2, without showing the option window.
TEST_F(FernQuillAppDelegateTest, DirectPrintAfterThePrintOrderWindowsOkSendsInItsOrder)
{
    launch();
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&poll] {
        if (PrintOrderWinController::sharedInstance().window()->isVisible()) {
            poll.stop();
            PrintOrderWinController::sharedInstance().clickedOK();
        }
    });
    poll.start();
    m_delegate->doScriptCommand(directPrint({document(u"a.pdf"_s), document(u"b.pdf"_s)}, false));
    ASSERT_TRUE(waitForJobs(2));
    EXPECT_TRUE(m_sim.jobFile(1, u"options.txt"_s).contains("JJN=a.pdf"));
    EXPECT_TRUE(m_sim.jobFile(2, u"options.txt"_s).contains("JJN=b.pdf"));
    EXPECT_FALSE(window().isShown());
}

// A path that holds something, but nothing printable, is never told as "File not found".
TEST_F(FernQuillAppDelegateTest, EachUnprintableThingIsRefusedWithItsOwnMessage)
{
    launch();
    const QString fifo = m_dir.filePath(u"fifo"_s);
    // A real FIFO with no writer. Code that opened it for plain reading to look inside would
    // block, so the refusal has to come from the file's type.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // U+FFFD is the character that decoding puts in place of bytes it cannot read. No such file is
    // created here, so the name alone must lead to the refusal, ahead of any "File not found".
    const QString badName = m_dir.filePath(u"bad\uFFFDname.pdf"_s);
    const struct {
        const char* what;
        QString path;
        QString text;
    } cases[] = {
        {"a FIFO", fifo,
         u"\u201c%1\u201d is not a regular file (it is a pipe, a device or a socket) and cannot be printed."_s.arg(
             fifo)},
        {"a device", u"/dev/null"_s,
         u"\u201c/dev/null\u201d is not a regular file (it is a pipe, a device or a socket) and cannot be printed."_s},
        {"a name that was not text", badName,
         u"The name of the file \u201c%1\u201d cannot be read: it is not valid text in this system\u2019s encoding."_s
             .arg(badName)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_alerts.clear();
        // The alert is already recorded when this call returns, so no wait is needed. Script
        // commands differ: they show theirs later.
        EXPECT_FALSE(m_delegate->applicationOpenFile(c.path));
        ASSERT_EQ(m_alerts.size(), 1u);
        EXPECT_EQ(m_alerts[0].messageText, u"Error"_s);
        EXPECT_EQ(m_alerts[0].informativeText, c.text);
    }
}

TEST_F(FernQuillAppDelegateTest, DropFilesKeepsEveryAcceptablePathAndNamesTheRefusedInOneAlert)
{
    const QString missing = m_dir.filePath(u"missing.pdf"_s);
    const QString missing2 = m_dir.filePath(u"gone.pdf"_s);
    const QString folder = m_dir.path();
    const QString fifo = m_dir.filePath(u"fifo"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString notFound = u"The file \u201c%1\u201d was not found."_s;
    const QString folderText = u"A folder cannot be printed. Choose the files inside it."_s;
    const struct {
        const char* name;
        QStringList paths; // "?" marks where a refused path goes
        QStringList refused;
        // "File not found" is used only when every refused path is missing. One folder or FIFO
        // among them turns the title into "Error".
        QString title;
        // The refusals follow the order of the command's paths. The folder sentence does not name
        // its folder, so the path comes after it on a line of its own.
        QString text;
    } cases[] = {
        {"nine paths, the third missing and the sixth a folder",
         {u"1.pdf"_s, u"2.pdf"_s, u"?"_s, u"4.pdf"_s, u"5.pdf"_s, u"?"_s, u"7.pdf"_s, u"8.pdf"_s, u"9.pdf"_s},
         {missing, folder},
         u"Error"_s,
         notFound.arg(missing) + u'\n' + folderText + u'\n' + folder},
        {"a FIFO among missing paths",
         {u"?"_s, u"a.pdf"_s, u"?"_s},
         {missing, fifo},
         u"Error"_s,
         notFound.arg(missing) + u'\n' +
             u"\u201c%1\u201d is not a regular file (it is a pipe, a device or a socket) and cannot be printed."_s.arg(
                 fifo)},
        {"only missing paths",
         {u"?"_s, u"a.pdf"_s, u"?"_s},
         {missing, missing2},
         u"File not found"_s,
         notFound.arg(missing) + u'\n' + notFound.arg(missing2)},
    };
    launch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_alerts.clear();
        QStringList paths;
        QStringList accepted;
        qsizetype nextRefused = 0;
        for (const QString& name : c.paths) {
            // Each "?" takes the next refused path in order, so a case needs as many refused paths
            // as marks. For "?", a.pdf, "?" with missing and fifo, the command gets missing,
            // a.pdf, fifo, and only a.pdf is expected in the run.
            if (name == u"?"_s) {
                paths << c.refused[nextRefused++];
            } else {
                paths << document(name);
                accepted << paths.last();
            }
        }
        // The arguments leave out kIsPrintWithoutDlg, so the option window appears and the paths
        // of the run can be read from it.
        const Platform::ScriptCommand::Verdict verdict = m_delegate->doScriptCommand(
            {{SK::kFilePathList, PlistArray(paths.cbegin(), paths.cend())}, {SK::kToPrinter, destinationText()}});
        // A command with at least one usable path is accepted, and its message lists the refused
        // ones in command order. The heading is the same when one of them is a FIFO.
        EXPECT_EQ(verdict, Platform::ScriptCommand::Verdict::accepted(u"Not taken (missing, or a folder):\n"_s +
                                                                      c.refused.join(u'\n')));
        EXPECT_TRUE(m_alerts.empty()) << "no alert inside the command";
        ASSERT_TRUE(waitForShownWindow()) << "every acceptable path, with the command's arguments";
        EXPECT_EQ(window().filePathArray(), accepted);
        EXPECT_TRUE(window().holdsScriptArguments());
        EXPECT_TRUE(m_delegate->collector().isAutoQuit()) << "an accepted command before any deactivation";
        // The alert comes from the event loop, after the sender has its verdict, so it has to be
        // waited for.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !m_alerts.empty(); }, kWaitMs));
        // Gives a second alert time to appear, since one per refused path would be wrong.
        QTest::qWait(50);
        ASSERT_EQ(m_alerts.size(), 1u) << "one alert for all refused paths";
        EXPECT_EQ(m_alerts[0].messageText, c.title);
        EXPECT_EQ(m_alerts[0].informativeText, c.text);
        EXPECT_TRUE(m_alerts[0].asSheet) << "the run goes on while it is open";
        window().cancelButton();
        // The next case needs an idle collector, because a command that arrives during a run is
        // refused.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !m_delegate->collector().isRunActive(); }, kWaitMs));
    }
    // Every run above was cancelled in the option window, so nothing may have reached the printer.
    EXPECT_EQ(m_sim.requestCount(), 0);
}

TEST_F(FernQuillAppDelegateTest, DropFilesThatStartsNoRunIsRefusedWithTheReason)
{
    const QString missing = m_dir.filePath(u"missing.pdf"_s);
    const struct {
        const char* name;
        bool duringARun;
        PlistDict arguments;
        QString message;
        // Only the busy case beeps. Refused paths raise an alert instead, and a command without
        // files is answered by its verdict alone.
        int beeps;
        size_t alerts;
    } cases[] = {
        {"during a run", true, directPrint({document(u"b.pdf"_s)}, true),
         u"A run is under way; the files were not taken."_s, 1, 0},
        {"no list", false, PlistDict{{SK::kIsPrintWithoutDlg, true}}, u"The command names no files."_s, 0, 0},
        {"an empty list", false, PlistDict{{SK::kFilePathList, PlistArray()}}, u"The command names no files."_s, 0, 0},
        {"every path refused", false, directPrint({missing, m_dir.path()}, true),
         u"Not taken (missing, or a folder):\n"_s + missing + u'\n' + m_dir.path(), 0, 1},
    };
    launch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_beeps = 0;
        m_alerts.clear();
        if (c.duringARun) {
            m_delegate->applicationOpenFile(document(u"a.pdf"_s));
            ASSERT_TRUE(waitForShownWindow());
        }
        // Counted after the setup, because the case during a run has just started one itself. Only
        // a further run would be an error.
        const int runs = runsStarted();
        EXPECT_EQ(m_delegate->doScriptCommand(c.arguments), Platform::ScriptCommand::Verdict::refused(c.message));
        EXPECT_EQ(m_beeps, c.beeps);
        // Alerts for refused paths come from the event loop, so the count is read only after a
        // wait, also where 0 is expected.
        QTest::qWait(100);
        EXPECT_EQ(m_alerts.size(), c.alerts);
        EXPECT_EQ(runsStarted(), runs) << "no run for a refused command";
        EXPECT_FALSE(window().holdsScriptArguments());
        // A refused command leaves auto-quit off, although an accepted one in the same state turns
        // it on.
        EXPECT_FALSE(m_delegate->collector().isAutoQuit());
        if (c.duringARun) {
            window().cancelButton();
            ASSERT_TRUE(QTest::qWaitFor([this] { return !m_delegate->collector().isRunActive(); }, kWaitMs));
        }
    }
}

TEST_F(FernQuillAppDelegateTest, OpenIsAcceptedAtOnceAndItsPathsTakenAfterwards)
{
    launch();
    const QString a = document(u"a.pdf"_s);
    const QString missing = m_dir.filePath(u"missing.pdf"_s);
    // The verdict has no message although one path is missing, because the paths are looked at
    // only after the command has returned. A drop command instead names its refused paths in the
    // verdict.
    EXPECT_EQ(m_delegate->handleScriptCommand(Platform::ScriptCommand::open({a, missing})),
              Platform::ScriptCommand::Verdict::accepted());
    EXPECT_TRUE(m_alerts.empty()) << "no alert inside the command";
    ASSERT_TRUE(waitForShownWindow());
    EXPECT_EQ(window().filePathArray(), QStringList{a});
    ASSERT_EQ(m_alerts.size(), 1u);
    EXPECT_EQ(m_alerts[0].messageText, u"File not found"_s);
    // An open sent by script counts as an ordinary open and does not turn on auto-quit.
    EXPECT_FALSE(m_delegate->collector().isAutoQuit());
}

TEST_F(FernQuillAppDelegateTest, AnEndpointThatCannotListenIsShownInOneAlert)
{
    launch();
    // The given reason is appended unchanged to a fixed sentence, so it should read well after a
    // colon.
    m_delegate->applicationEndpointFailed(u"the socket path is too long (107 bytes, at most 106): /r/x"_s);
    EXPECT_TRUE(m_alerts.empty()) << "shown from the event loop";
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_alerts.empty(); }, kWaitMs));
    ASSERT_EQ(m_alerts.size(), 1u);
    EXPECT_EQ(m_alerts[0].messageText, u"Error"_s);
    EXPECT_EQ(m_alerts[0].informativeText, u"Other programs cannot send documents to this application: the socket "
                                           u"path is too long (107 bytes, at most 106): /r/x"_s);
    EXPECT_TRUE(m_delegate->mainWindow()->isVisible()) << "the application goes on";
}

TEST_F(FernQuillAppDelegateTest, MenusAreLocalisedAndValidated)
{
    launch();
    QMenuBar* bar = m_delegate->mainMenu();
    const QList<QAction*> menus = bar->actions();
    ASSERT_EQ(menus.size(), 5);
    EXPECT_EQ(menus[0]->text(), u"VK FernHarbour for Sample"_s);
    EXPECT_EQ(menus[1]->text(), u"File"_s);
    // Items are looked up by their action string, which stays the same when the visible text is
    // translated.
    EXPECT_EQ(MenuUtil::findMenuItemWithAction(bar, u"about:"_s)->text(), u"About VK FernHarbour for Sample"_s);
    EXPECT_EQ(MenuUtil::findMenuItemWithAction(bar, u"chooseFiles:"_s)->text(), u"Choose Files..."_s);
    QAction* folder = MenuUtil::findMenuItemWithAction(bar, u"_showPrintServerSettingFolder:"_s);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->text(), u"Open profile setting folder"_s);
    EXPECT_TRUE(menus[3]->menu()->actions().contains(folder));

    EXPECT_TRUE(m_delegate->validateMenuItem(u"chooseFiles:"_s));
    EXPECT_FALSE(m_delegate->validateMenuItem(u"copy:"_s));
    m_delegate->applicationOpenFile(document(u"a.pdf"_s));
    ASSERT_TRUE(waitForShownWindow());
    // Choosing files is blocked while the option window is up, but items that do not touch the
    // run, such as About, stay available.
    EXPECT_FALSE(m_delegate->validateMenuItem(u"chooseFiles:"_s)) << "while the option window is shown";
    EXPECT_TRUE(m_delegate->validateMenuItem(u"about:"_s));
}

TEST_F(FernQuillAppDelegateTest, TheMainWindowShowsEveryMenuTitle)
{
    launch();
    QMainWindow* main = m_delegate->mainWindow();
    // QWidget::resize does not go below a window's minimum size. Asking for a small size therefore
    // checks that the window itself keeps enough width for its menu titles.
    main->resize(200, 100);
    // The menu bar has to lay itself out for the new size before its action geometry is read.
    QApplication::processEvents();
    QMenuBar* bar = m_delegate->mainMenu();
    for (QAction* menu : bar->actions())
        EXPECT_TRUE(bar->rect().contains(bar->actionGeometry(menu))) << menu->text().toStdString();
    // The button may not exist at all, or may exist hidden. Both mean that every title fits.
    const auto* overflow = bar->findChild<QToolButton*>(u"qt_menubar_ext_button"_s);
    EXPECT_TRUE(!overflow || !overflow->isVisible()) << "no menu behind the overflow button";
}

// The main menu is the main window's, so the user works in another window, then opens a menu.
class FernQuillAppDelegateMenuTest : public FernQuillAppDelegateTest {
protected:
    void SetUp() override
    {
        FernQuillAppDelegateTest::SetUp();
        launch();
    }
    void TearDown() override
    {
        // The clipboard is shared by the whole process, so text left here could enable Paste in a
        // later test.
        QGuiApplication::clipboard()->clear();
        FernQuillAppDelegateTest::TearDown();
    }

    // Focuses the widget in its window, then makes the main window the active one.
    void workIn(QWidget* widget)
    {
        widget->window()->show();
        widget->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(widget->window()));
        widget->setFocus();
        // Focus must have arrived before the main window is activated, otherwise the delegate
        // could not know which widget was worked in.
        ASSERT_TRUE(QTest::qWaitFor([widget] { return widget->hasFocus(); }, kWaitMs));
        // From here on the widget no longer has the keyboard focus, yet the menu items must still
        // act on it.
        m_delegate->mainWindow()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_delegate->mainWindow()));
    }

    // The item as its menu shows it: validated as the menu opens.
    QAction* opened(const QString& action)
    {
        QAction* item = MenuUtil::findMenuItemWithAction(m_delegate->mainMenu(), action);
        EXPECT_NE(item, nullptr) << action.toStdString();
        for (QAction* top : m_delegate->mainMenu()->actions()) {
            // Validation hangs on the menu's aboutToShow signal, so emitting it refreshes the
            // enabled state without a popup. The item's state is stale until then, which is why
            // callers fetch it again after each change.
            if (top->menu() && top->menu()->actions().contains(item))
                emit top->menu()->aboutToShow();
        }
        return item;
    }
};

TEST_F(FernQuillAppDelegateMenuTest, EditItemsActOnTheFocusedTextField)
{
    struct Case {
        const char* action;
        QString text;
        bool selected;
        // Inserted after the initial text so that there is something to undo: "hello" plus "!"
        // goes back to "hello". With nothing typed, Undo must be disabled.
        QString typed;
        QString clipboard;
        // For disabled items only this is checked. Their textAfter and clipboardAfter are not
        // compared.
        bool enabled;
        QString textAfter;
        QString clipboardAfter;
    };
    const Case cases[] = {
        {"copy:", u"hello"_s, true, {}, {}, true, u"hello"_s, u"hello"_s},
        {"copy:", u"hello"_s, false, {}, {}, false, u"hello"_s, {}},
        {"cut:", u"hello"_s, true, {}, {}, true, {}, u"hello"_s},
        {"paste:", u"ab"_s, false, {}, u"XY"_s, true, u"abXY"_s, u"XY"_s},
        {"paste:", u"ab"_s, false, {}, {}, false, u"ab"_s, {}},
        {"delete:", u"hello"_s, true, {}, {}, true, {}, {}},
        {"selectAll:", u"hello"_s, false, {}, {}, true, u"hello"_s, {}},
        {"selectAll:", {}, false, {}, {}, false, {}, {}},
        {"undo:", u"hello"_s, false, u"!"_s, {}, true, u"hello"_s, {}},
        {"undo:", u"hello"_s, false, {}, {}, false, u"hello"_s, {}},
    };
    for (const Case& c : cases) {
        const QString action = QString::fromLatin1(c.action);
        SCOPED_TRACE(std::string(c.action) + " on \"" + c.text.toStdString() + (c.selected ? "\" selected" : "\""));
        QWidget other;
        auto* field = new QLineEdit(&other);
        // setText clears the undo history, so the initial text itself cannot be undone.
        field->setText(c.text);
        // With the cursor at the end and nothing selected, pasting "XY" into "ab" gives "abXY".
        field->end(false);
        field->insert(c.typed);
        if (c.selected)
            field->selectAll();
        // Set in every case, also with an empty text, to replace what the previous case copied or
        // cut.
        QGuiApplication::clipboard()->setText(c.clipboard);
        workIn(field);
        QAction* item = opened(action);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->isEnabled(), c.enabled);
        if (!c.enabled)
            continue;
        item->trigger();
        EXPECT_EQ(field->text(), c.textAfter);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.clipboardAfter);
        // Select All leaves text and clipboard alone, so its effect shows only in the selection.
        if (action == u"selectAll:"_s) {
            EXPECT_EQ(field->selectedText(), c.text);
        }
    }
}

TEST_F(FernQuillAppDelegateMenuTest, MinimizeMinimizesTheWindowWorkedIn)
{
    QWidget other;
    auto* field = new QLineEdit(&other);
    workIn(field);
    QAction* minimize = opened(u"performMiniaturize:"_s);
    ASSERT_NE(minimize, nullptr);
    EXPECT_TRUE(minimize->isEnabled());
    // The main window is the active one at this moment, yet the window the user worked in before
    // must be minimized.
    minimize->trigger();
    EXPECT_TRUE(other.isMinimized());
    EXPECT_FALSE(m_delegate->mainWindow()->isMinimized());
}

// While the user works in the destination chooser, its own rules decide Delete and Select All.
TEST_F(FernQuillAppDelegateMenuTest, TheChooserValidatesAndPerformsDeleteAndSelectAll)
{
    DestinationInfo destination;
    destination.setHttpDestinationName(u"Kept"_s);
    destination.setNbpZone(u"host:8080"_s);
    destination.setNbpType(u"http"_s);
    destination.setNbpObject(u"Sample"_s);
    // Saved before the chooser is shown, so that its list comes up with exactly this one row.
    AppPreference::sharedInstance().saveDestinationInfoList({destination}, PreferenceKeys::kDestinationsHttp);
    m_delegate->applicationOpenFile(document(u"a.pdf"_s));
    ASSERT_TRUE(waitForShownWindow());
    ChooserSheetConroller& chooser = ChooserSheetConroller::sharedInstance();
    chooser.showSheet(window().window(), [] {});
    auto* list = chooser.window()->findChild<QTableView*>(u"_dstListView"_s);
    ASSERT_NE(list, nullptr);
    // Starts from no selected row, the state in which Delete must be disabled while Select All is
    // enabled.
    list->clearSelection();
    workIn(list);
    EXPECT_TRUE(opened(u"selectAll:"_s)->isEnabled()) << "the list has a row";
    EXPECT_FALSE(opened(u"delete:"_s)->isEnabled()) << "no row selected";
    list->selectRow(0);
    // Opened again because the selection has changed, and the item reflects it only after a new
    // validation.
    QAction* remove = opened(u"delete:"_s);
    ASSERT_TRUE(remove->isEnabled());
    remove->trigger();
    EXPECT_TRUE(chooser.destinationsByHttp().isEmpty());
    EXPECT_FALSE(opened(u"selectAll:"_s)->isEnabled()) << "no rows left";
    // The sheet sits on the option window, so it is closed before the run is cancelled.
    chooser.sheetCancel();
    window().cancelButton();
}

TEST_F(FernQuillAppDelegateTest, ThePreferencesItemShowsTheSharedPreferencesWindow)
{
    launch();
    QMenuBar* bar = m_delegate->mainMenu();
    QAction* item = MenuUtil::findMenuItemWithAction(bar, u"_showPreferencePanel"_s);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), u"Preferences..."_s);
    EXPECT_TRUE(bar->actions().at(0)->menu()->actions().contains(item)) << "in the application menu";
    EXPECT_TRUE(m_delegate->validateMenuItem(u"_showPreferencePanel"_s));
    item->trigger();
    EXPECT_TRUE(PreferenceWinController::sharedInstance().window()->isVisible());
}

TEST_F(FernQuillAppDelegateTest, ChosenFilesStartOneRunWithoutAutoQuit)
{
    launch();
    const QStringList chosen{document(u"a.pdf"_s), document(u"b.pdf"_s)};
    std::optional<Platform::OpenPanelRequest> asked;
    // Takes the place of the file panel: it records the request and returns the chosen files at
    // once, so the test never waits for a user.
    Platform::Panels::setOpenResponder([&](const Platform::OpenPanelRequest& request) {
        asked = request;
        return std::optional<QStringList>(chosen);
    });
    MenuUtil::findMenuItemWithAction(m_delegate->mainMenu(), u"chooseFiles:"_s)->trigger();
    ASSERT_TRUE(asked);
    EXPECT_TRUE(asked->allowsMultipleSelection);
    EXPECT_TRUE(asked->directory.startsWith(QDir::homePath()));
    ASSERT_TRUE(waitForShownWindow());
    EXPECT_EQ(window().filePathArray(), chosen);
    EXPECT_EQ(runsStarted(), 1);
    EXPECT_FALSE(m_delegate->collector().isAutoQuit());
}

TEST_F(FernQuillAppDelegateTest, ProfileFolderIsRevealed)
{
    launch();
    QStringList revealed;
    // Records the path instead of showing a folder on the desktop.
    Platform::Ui::setRevealHandler([&](const QString& path) { revealed << path; });
    m_delegate->_showPrintServerSettingFolder();
    ASSERT_EQ(revealed.size(), 1);
    EXPECT_TRUE(QFileInfo(revealed[0]).isDir()) << revealed[0].toStdString();
}

TEST_F(FernQuillAppDelegateTest, ClosingTheMainWindowQuitsWhenIdle)
{
    launch();
    ASSERT_TRUE(m_delegate->mainWindow()->isVisible());
    m_delegate->mainWindow()->close();
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_quits == 1; }, kWaitMs));
    // A second request to quit must not call the quit callback again, so the count stays at 1
    // after the wait.
    m_delegate->terminate();
    QTest::qWait(50);
    EXPECT_EQ(m_quits, 1) << "one quit";
}

TEST_F(FernQuillAppDelegateTest, ClosingTheMainWindowDuringARunDoesNotQuit)
{
    launch();
    m_delegate->applicationOpenFile(document(u"a.pdf"_s));
    ASSERT_TRUE(waitForShownWindow());
    // The close is turned down during a run: the window stays visible and no quit follows.
    m_delegate->mainWindow()->close();
    QTest::qWait(100);
    EXPECT_EQ(m_quits, 0);
    EXPECT_TRUE(m_delegate->mainWindow()->isVisible());
}

TEST_F(FernQuillAppDelegateTest, QuitWhileSendingAsksAndContinueKeepsTheJob)
{
    // Long enough for the quit request to arrive while the job is still being sent.
    m_sim.setScenario(u"FQ_IMAGE.delay-ms"_s, u"1500"_s);
    launch();
    // Rules out auto-quit, which would otherwise end the application after the first job, before
    // the second half of the test.
    m_delegate->applicationWillResignActive();
    m_delegate->doScriptCommand(directPrint({document(u"a.pdf"_s)}, true));
    ASSERT_TRUE(QTest::qWaitFor([] { return ProgressWinController::sharedInstance().isSending(); }, kWaitMs));
    // The second button stands for Continue. It is set beforehand because the alert is asked and
    // answered inside terminate().
    m_answer = Platform::NSAlertSecondButtonReturn;
    m_delegate->terminate();
    ASSERT_EQ(m_alerts.size(), 1u);
    EXPECT_EQ(m_alerts[0].informativeText, u"A job is being sent. Abort the job and quit?"_s);
    EXPECT_FALSE(m_delegate->isTerminating());
    ASSERT_TRUE(waitForJobs(1));
    // The end marker shows that the job was received to its end and not cut off by the quit
    // request.
    EXPECT_EQ(m_sim.jobFile(1, u"end"_s), "FQ_END");

    m_alerts.clear();
    m_sim.clearScenario();
    m_sim.setScenario(u"FQ_IMAGE.delay-ms"_s, u"1500"_s);
    m_delegate->doScriptCommand(directPrint({document(u"b.pdf"_s)}, true));
    ASSERT_TRUE(QTest::qWaitFor([] { return ProgressWinController::sharedInstance().isSending(); }, kWaitMs));
    // The first button stands for Abort. The quit then comes only after the sending task has
    // ended, so it is waited for rather than expected when terminate() returns.
    m_answer = Platform::NSAlertFirstButtonReturn;
    m_delegate->terminate();
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_quits == 1; }, kWaitMs)) << "Abort quits once the task ended";
}

} // namespace
