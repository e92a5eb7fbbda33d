/*
 * Takes the option window's Save Applet command from the save panel to the bundle on disk and on
 * to its re-signing. The window fixture starts a run with one document and a destination, then
 * answers the save panel itself: the responder records the request, runs a hook while the panel
 * counts as open and returns the chosen path, or nothing for Cancel. The re-signing tests point
 * the shared tool paths at a recording shell script, so command lines, standard input and
 * environment can be compared without privileges. The last fixture calls the re-signing step
 * directly with a job, without a window.
 */
#include "Common/PreferenceKeys.h"
#include "FernQuill/AppKeys.h"
#include "FernQuill/Windows/OptionWinController.h"
#include "FernQuill/Windows/popoverInputPwdController.h"
#include "Platform/Panels.h"
#include "Platform/SystemInfo.h"
#include "Platform/SystemTools.h"
#include "Platform/UserDefaults.h"
#include "RunFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using Platform::PlistArray;
using Platform::PlistDict;
namespace SK = Platform::ScriptCommandKeys;

namespace {

// Tools that record how they were run: the privileged stand-in writes its arguments (one a
// line), its standard input and its environment to run-<n>.* beside it and runs nothing.
class StandInTools {
public:
    // Changes the shared SystemTools, so the object must exist before the command that reads the
    // paths. Just the privileged tool is a real file. The other two paths arrive as arguments of
    // the script, which writes them down and never runs them, so nothing needs to exist there.
    StandInTools()
    {
        EXPECT_TRUE(m_dir.isValid());
        // The run number is the count of finished .args files, so the first run is 0 and the next
        // 1, provided the runs follow one another. The arguments go to a .partial file that is
        // renamed last: once a run is counted, its .stdin and .env files are complete.
        const QString script = u"#!/bin/sh\n"
                               u"dir=$(dirname \"$0\")\n"
                               u"n=$(ls \"$dir\" | grep -c '\\.args$')\n"
                               u"printf '%s\\n' \"$@\" > \"$dir/run-$n.partial\"\n"
                               u"cat > \"$dir/run-$n.stdin\"\n"
                               u"env > \"$dir/run-$n.env\"\n"
                               u"mv \"$dir/run-$n.partial\" \"$dir/run-$n.args\"\n"_s;
        QFile file(m_dir.filePath(u"privileged"_s));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script.toUtf8());
        // Closed before it is used, as Linux refuses to execute a file that is still open for
        // writing.
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        Platform::SystemTools& tools = Platform::SystemTools::shared();
        tools.setPrivilegedTool(file.fileName());
        tools.setExtendedAttributeTool(u"/stand-in/xattr"_s);
        tools.setCodeSigningTool(u"/stand-in/codesign"_s);
    }

    QString privileged() const { return m_dir.filePath(u"privileged"_s); }
    int runs() const { return int(QDir(m_dir.path()).entryList({u"*.args"_s}).size()); }
    QStringList arguments(int run) const
    {
        // Every argument ends with a newline, so the split leaves one empty piece at the end, and
        // that piece is dropped. An empty argument survives: "-p", "", "--" is written as
        // "-p\n\n--\n" and comes back as three entries. For a run that was not recorded the list
        // is empty.
        QStringList lines = QString::fromUtf8(read(run, u"args"_s)).split(u'\n');
        lines.removeLast();
        return lines;
    }
    QByteArray read(int run, const QString& what) const
    {
        QFile file(m_dir.filePath(u"run-%1.%2"_s.arg(run).arg(what)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    // Deleted with this object, which therefore has to outlive the runs started through it.
    QTemporaryDir m_dir;
};

class OptionWinControllerAppletTest : public RunFixture {
protected:
    static constexpr const char* kPassword = "stand-in secret 7";

    // Brings the window up with a.pdf and a destination, without which the command is refused. The
    // ColorModel value goes into the pane host afterwards, and the script written later must carry
    // it as a server tag.
    void SetUp() override
    {
        RunFixture::SetUp();
        launch();
        m_delegate->doScriptCommand(
            PlistDict{{SK::kFilePathList, PlistArray{document(u"a.pdf"_s)}}, {SK::kToPrinter, destinationText()}});
        ASSERT_TRUE(waitForShownWindow());
        m_host->shown.insert(u"ColorModel"_s, u"CMYK2"_s);
        // The request is recorded before the hook runs and m_chosen is read after it, so a test
        // can click the accessory boxes while the panel counts as open and the command then
        // continues with what they hold.
        Platform::Panels::setSaveResponder([this](const Platform::SavePanelRequest& request) {
            m_requests.push_back(request);
            if (m_duringPanel)
                m_duringPanel(request);
            return m_chosen;
        });
        // Given without an extension: the applet is expected at Saved.app.
        m_chosen = m_dir.filePath(u"Saved"_s);
    }

    void TearDown() override
    {
        // Ends the run that SetUp started before the base fixture is taken down.
        window().cancelButton();
        RunFixture::TearDown();
    }

    static QCheckBox* box(const Platform::SavePanelRequest& request, const QString& name)
    {
        return request.accessoryView ? request.accessoryView->findChild<QCheckBox*>(name) : nullptr;
    }
    static Platform::UserDefaults& defaults() { return Platform::UserDefaults::standardUserDefaults(); }

    // The script of the applet that the template builds at the chosen path.
    QString savedScript(const QString& applet) const
    {
        // The bundle may appear after the command has returned, so the file is waited for. An
        // empty string means that it did not come in time or could not be read.
        QFile file(applet + u"/Contents/Resources/Script.txt"_s);
        if (!QTest::qWaitFor([&] { return file.exists(); }, kWaitMs) || !file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll());
    }

    // One entry for each time the panel was opened, so the size also tells whether a command got
    // as far as the panel.
    std::vector<Platform::SavePanelRequest> m_requests;
    std::function<void(const Platform::SavePanelRequest&)> m_duringPanel;
    // No value plays the panel's Cancel.
    std::optional<QString> m_chosen;
};

TEST_F(OptionWinControllerAppletTest, ThePanelProposesAnAppNamedUntitledWithTheAccessoryBoxes)
{
    // Both states are stored before the command runs, since the boxes take them over when the
    // panel opens.
    defaults().setObject(true, AppKeys::kLastIsPrintWithoutDlg);
    defaults().setObject(true, AppKeys::kLastIsPassPrintOrderDlg);
    bool shownInPanel = false;
    m_duringPanel = [&](const Platform::SavePanelRequest& request) {
        // A failed ASSERT leaves just this lambda. shownInPanel then stays false, and the check at
        // the end of the test fails as well.
        ASSERT_NE(box(request, u"_isPrintWithoutSettingsWindow"_s), nullptr);
        shownInPanel = box(request, u"_isPrintWithoutSettingsWindow"_s)->isChecked() &&
                       box(request, u"_isPassPrintOrderDlg"_s)->isChecked() &&
                       box(request, u"_isPassPrintOrderDlg"_s)->isEnabled();
    };
    // Cancel, so this test looks at the request and no applet is built.
    m_chosen.reset();
    QTest::mouseClick(child<QPushButton>(u"_saveAppletButton"_s), Qt::LeftButton);
    ASSERT_EQ(m_requests.size(), 1u);
    const Platform::SavePanelRequest& request = m_requests[0];
    EXPECT_EQ(request.fileTypes, QStringList{u"app"_s});
    EXPECT_EQ(request.fileName, u"Untitled"_s);
    EXPECT_TRUE(request.directory.isEmpty()) << "the panel's default folder";
    EXPECT_TRUE(request.asSheet);
    EXPECT_EQ(request.accessoryView, child<QWidget>(u"_savePanelAccessoryView"_s));
    EXPECT_TRUE(shownInPanel) << "the stored states";
}

TEST_F(OptionWinControllerAppletTest, OkStoresTheBoxesAndHandsTheScriptToTheTemplate)
{
    // The order of the clicks matters: the second box is disabled while the first is off, and
    // click() on a disabled button does nothing.
    m_duringPanel = [](const Platform::SavePanelRequest& request) {
        box(request, u"_isPrintWithoutSettingsWindow"_s)->click();
        box(request, u"_isPassPrintOrderDlg"_s)->click();
    };
    window().saveApplet();
    const QString applet = *m_chosen + u".app"_s;
    EXPECT_TRUE(defaults().boolForKey(AppKeys::kLastIsPrintWithoutDlg));
    EXPECT_TRUE(defaults().boolForKey(AppKeys::kLastIsPassPrintOrderDlg));
    const QString script = savedScript(applet);
    // The two boxes add one word each to the script's "with" clause, here "direct and
    // passPrintOrderDlg". With the first box off only passPrintOrderDlg is left, as the next test
    // expects. The script's lines end in a carriage return.
    EXPECT_TRUE(script.contains(u"currentTab theTabIndex with direct and passPrintOrderDlg\r"_s))
        << script.toStdString();
    EXPECT_TRUE(script.contains(u"\tset thePrinter to \""_s + destinationText() + u"\"\r"_s));
    EXPECT_TRUE(script.contains(u"CL_COLMD"_s)) << "the options as server tags";
    // The template writes the launcher file after it moved the bundle into place.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(m_dir.filePath(u"Saved.desktop"_s)); }, kWaitMs));
    EXPECT_TRUE(m_alerts.empty());
}

// With the first box off the second cannot be changed, but its stored state is saved again.
TEST_F(OptionWinControllerAppletTest, TheSecondBoxFollowsTheFirstAndKeepsItsState)
{
    defaults().setObject(false, AppKeys::kLastIsPrintWithoutDlg);
    defaults().setObject(true, AppKeys::kLastIsPassPrintOrderDlg);
    std::vector<bool> enabled;
    m_duringPanel = [&](const Platform::SavePanelRequest& request) {
        QCheckBox* first = box(request, u"_isPrintWithoutSettingsWindow"_s);
        QCheckBox* second = box(request, u"_isPassPrintOrderDlg"_s);
        enabled.push_back(second->isEnabled());
        // Ignored, because the first box is still off. The next click turns the first box on and
        // enables the second, the one after turns it off again, which gives false, true, false.
        // The second box stays ticked throughout and is stored as true.
        second->click();
        first->click();
        enabled.push_back(second->isEnabled());
        first->click();
        enabled.push_back(second->isEnabled());
    };
    window().saveApplet();
    EXPECT_EQ(enabled, (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(defaults().boolForKey(AppKeys::kLastIsPrintWithoutDlg));
    EXPECT_TRUE(defaults().boolForKey(AppKeys::kLastIsPassPrintOrderDlg));
    const QString script = savedScript(*m_chosen + u".app"_s);
    EXPECT_TRUE(script.contains(u"currentTab theTabIndex with passPrintOrderDlg\r"_s)) << script.toStdString();
}

// Each row stops the command at another point: before the panel, in the panel, while the options
// are gathered after OK, and at the chosen name. Wherever it stops, no box state, no applet script
// and no bundle may be left behind.
TEST_F(OptionWinControllerAppletTest, RefusalsWriteNothingAndStoreNoState)
{
    const struct {
        const char* name;
        bool consistent;
        bool cancel;
        bool throwInPanel;
        QString fileName;
        QString alert; // the informative text of the one alert, "" for none
        // 0 where the consistency check ends the command before the panel opens, 1 where the panel
        // was shown first.
        size_t panels;
    } cases[] = {
        {"inconsistent options", false, false, false, u"Refused"_s, u""_s, 0},
        {"cancel", true, true, false, u"Refused"_s, u""_s, 1},
        {"password not encoded", true, false, true, u"Refused"_s, u"The password could not be encoded."_s, 1},
        {"control character in the name", true, false, false, u"Refused\tB"_s, u"applet"_s, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_requests.clear();
        m_alerts.clear();
        defaults().setObject(false, AppKeys::kLastIsPrintWithoutDlg);
        m_host->consistent = c.consistent;
        m_host->throwOnGather = false;
        m_chosen = c.cancel ? std::nullopt : std::optional<QString>(m_dir.filePath(c.fileName));
        m_duringPanel = [&](const Platform::SavePanelRequest& request) {
            // Ticks a box stored as false, so that reading false afterwards proves the panel's
            // state was not saved.
            box(request, u"_isPrintWithoutSettingsWindow"_s)->click();
            // Set while the panel is open, so that the check before the panel passes and the
            // exception comes from gathering the options after OK.
            m_host->throwOnGather = c.throwInPanel;
        };
        window().saveApplet();
        EXPECT_EQ(m_requests.size(), c.panels);
        EXPECT_FALSE(defaults().boolForKey(AppKeys::kLastIsPrintWithoutDlg));
        EXPECT_FALSE(defaults().isStored(PreferenceKeys::kAppletScript));
        ASSERT_EQ(m_alerts.size(), c.alert.isEmpty() ? 0u : 1u);
        if (!c.alert.isEmpty()) {
            EXPECT_EQ(m_alerts[0].messageText, u"Error"_s);
            EXPECT_TRUE(m_alerts[0].informativeText.contains(c.alert)) << m_alerts[0].informativeText.toStdString();
        }
        EXPECT_EQ(QDir(m_dir.path()).entryList({u"Refused*"_s}), QStringList());
    }
    m_host->throwOnGather = false;
    m_host->consistent = true;
}

TEST_F(OptionWinControllerAppletTest, SaveAppletIsRefusedWithoutADestination)
{
    child<QComboBox>(u"_distinationPopup"_s)->clear();
    EXPECT_FALSE(window().validateMenuItem(u"saveApplet:"_s));
    // Called directly, past the disabled menu item: the command refuses an empty popup on its own,
    // even before it asks for the consistency check, hence the count of 0.
    window().saveApplet();
    EXPECT_TRUE(m_requests.empty());
    EXPECT_EQ(m_host->checkCount, 0);
}

// From the re-signing version on, the password is asked first and the applet re-signed with it;
// below it neither happens.
TEST_F(OptionWinControllerAppletTest, ThePasswordIsAskedAndTheAppletReSignedFromTheThresholdOnly)
{
    const StandInTools tools;
    window().setAppletWaitLimitMs(kWaitMs);
    std::vector<std::pair<QString, QByteArray>> checked;
    // Replaces the password check and keeps what it was called with, so the test can tell how
    // often and for whom it was asked.
    popoverInputPwdController::shareInstance().setVerifier([&](const QString& user, const QByteArray& password) {
        checked.emplace_back(user, password);
        return password == kPassword;
    });
    QDialog* sheet = popoverInputPwdController::shareInstance().window();

    Platform::SystemInfo::shared().setAppKitVersion(2284);
    window().saveApplet();
    EXPECT_FALSE(sheet->isVisible()) << "no password below the threshold";
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_FALSE(savedScript(*m_chosen + u".app"_s).isEmpty());

    // From here the same call behaves differently: it returns with the sheet open and no second
    // panel request, and the panel follows from a later event once the password is accepted.
    Platform::SystemInfo::shared().setAppKitVersion(2299);
    // This name already ends in .app and is used as it stands, unlike Saved, which gets the
    // extension added.
    m_chosen = m_dir.filePath(u"Signed.app"_s);
    window().saveApplet();
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(m_requests.size(), 1u) << "the panel waits for the password";
    auto* field = sheet->findChild<QLineEdit*>(u"_pwdTextField"_s);
    QTest::keyClicks(field, QString::fromUtf8(kPassword));
    QTest::mouseClick(sheet->findChild<QPushButton*>(u"_okButton"_s), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_requests.size() == 2; }, kWaitMs)) << "the panel after the event";
    ASSERT_TRUE(QTest::qWaitFor([&] { return tools.runs() == 2; }, kWaitMs));

    const QString applet = *m_chosen;
    // The extended attributes are cleared first, as codesign refuses a bundle that carries some of
    // them. The signature made after that is an ad hoc one, which is what "-" stands for as the
    // identity.
    EXPECT_EQ(tools.arguments(0),
              (QStringList{u"-S"_s, u"-k"_s, u"-p"_s, u""_s, u"--"_s, u"/stand-in/xattr"_s, u"-cr"_s, applet}));
    EXPECT_EQ(tools.arguments(1), (QStringList{u"-S"_s, u"-k"_s, u"-p"_s, u""_s, u"--"_s, u"/stand-in/codesign"_s,
                                               u"--force"_s, u"--deep"_s, u"--sign"_s, u"-"_s, applet}));
    for (int run = 0; run < 2; ++run) {
        // Standard input is the one way the password reaches the tool. A process's arguments and
        // environment can be read from outside it, so neither may contain the password, and the
        // log lines are searched for it below.
        EXPECT_EQ(tools.read(run, u"stdin"_s), QByteArray(kPassword) + '\n');
        EXPECT_FALSE(tools.read(run, u"env"_s).contains(kPassword));
        EXPECT_FALSE(tools.read(run, u"args"_s).contains(kPassword));
    }
    EXPECT_EQ(checked.size(), 1u);
    EXPECT_EQ(checked[0].first, Platform::SystemInfo::shared().loginName());
    for (const QString& line : m_log.lines())
        EXPECT_FALSE(line.contains(QString::fromUtf8(kPassword))) << line.toStdString();
}

TEST_F(OptionWinControllerAppletTest, CancelOfThePasswordSheetEndsTheCommand)
{
    Platform::SystemInfo::shared().setAppKitVersion(2300);
    // Would accept anything, so nothing but Cancel can end the command here.
    popoverInputPwdController::shareInstance().setVerifier([](const QString&, const QByteArray&) { return true; });
    window().saveApplet();
    QDialog* sheet = popoverInputPwdController::shareInstance().window();
    ASSERT_TRUE(sheet->isVisible());
    QTest::mouseClick(sheet->findChild<QPushButton*>(u"_cancelButton"_s), Qt::LeftButton);
    // After OK the panel comes from a later event, so pending events are run before the test
    // concludes that none was opened.
    QCoreApplication::processEvents();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(m_requests.empty());
    EXPECT_TRUE(m_alerts.empty());
}

// Re-signing on its own: the refusals before a privileged run and the bounded wait.
class AppletResignTest : public ::testing::Test {
protected:
    // The fields are filled by position: applet, password, the three tools, the wait limit in
    // milliseconds. The limit of 0 serves jobs whose path is there from the start.
    OptionWinController::ResignJob job(const QString& path, int waitMs = 0) const
    {
        return {
            path,  QByteArray("stand-in secret 8"), m_tools.privileged(), u"/stand-in/xattr"_s, u"/stand-in/codesign"_s,
            waitMs};
    }

    QTemporaryDir m_dir;
    StandInTools m_tools;
    Platform::LogCapture m_log;
};

// The link leads to a real applet folder and is still refused, so the path itself has to be a
// folder and not something that resolves to one. The folder at the end is the counter-check with
// the same job data.
TEST_F(AppletResignTest, OnlyAFolderOfThisUserIsReSigned)
{
    const QString folder = m_dir.filePath(u"Real.app"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString link = m_dir.filePath(u"Link.app"_s);
    ASSERT_TRUE(QFile::link(folder, link));
    const QString file = m_dir.filePath(u"File.app"_s);
    QFile plain(file);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    OptionWinController::toRunCmd(job(link));
    OptionWinController::toRunCmd(job(file));
    EXPECT_EQ(m_tools.runs(), 0);
    EXPECT_EQ(m_log.lines().filter(u"not re-signed"_s).size(), 2);

    OptionWinController::toRunCmd(job(folder));
    // One run clears the attributes and one signs. They are counted straight after the call, so
    // toRunCmd returns when both are done.
    EXPECT_EQ(m_tools.runs(), 2);
}

TEST_F(AppletResignTest, TheWaitForTheAppletEndsAtItsLimit)
{
    const QString missing = m_dir.filePath(u"Never.app"_s);
    // Nothing ever creates this path, so the limit of 1 ms is what ends the wait.
    OptionWinController::toRunCmd(job(missing, 1));
    EXPECT_EQ(m_tools.runs(), 0);
    EXPECT_TRUE(m_log.contains(u"applet not written in time, not re-signed: "_s + missing));
}

} // namespace
