#include "FernQuill/Windows/OptionWinController.h"

#include "Common/AppPreference.h"
#include "Common/AppUtil.h"
#include "Common/FavoriteFile.h"
#include "Common/PrinterListPath.h"
#include "FernLoft/Windows/ChooserSheetConroller.h"
#include "FernQuill/AppKeys.h"
#include "FernQuill/Conversion/EncDec.h"
#include "FernQuill/Conversion/PrintOptionConverter.h"
#include "FernQuill/Windows/ButtonWithPopUpMenu.h"
#include "FernQuill/Windows/SaveFavoriteWindowController.h"
#include "GermanLocale.h"
#include "OptionControls/OrvalPluginQORAUI.h"
#include "OptionControls/QORATextField.h"
#include "OutsideFilePlants.h"
#include "Platform/UserDefaults.h"
#include "RefusedFileAlert.h"
#include "RunFixture.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using Platform::PlistArray;
using Platform::PlistDict;
namespace SK = Platform::ScriptCommandKeys;

namespace {

// A printer-list file where the launcher writes it, created exclusively and removed afterwards.
class LauncherPrinterList {
public:
    // The random 64-bit suffix together with O_EXCL means that the file is always a new one, so
    // the destructor cannot delete a file that something else wrote. O_NOFOLLOW refuses a symbolic
    // link at that name, and mode 0600 keeps the file to its owner.
    explicit LauncherPrinterList(const QByteArray& contents)
        : m_path(PrinterListPath::kPrinterListPathPrefix + u"_test_"_s +
                 QString::number(QRandomGenerator::global()->generate64(), 16))
    {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, contents.constData(), size_t(contents.size())), contents.size());
        ::close(fd);
    }
    ~LauncherPrinterList() { QFile::remove(m_path); }
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

class OptionWinControllerTest : public RunFixture {
protected:
    // Launches without opening a document, so that a test can still set the host's flags, the
    // bundle or the simulator before the window appears.
    void SetUp() override
    {
        RunFixture::SetUp();
        launch();
    }

    // A run on the documents with the simulator as the script's destination, shown for the first.
    void showForScript(const QStringList& paths, PlistDict extra = {})
    {
        // The destination comes with the command. A file opened without it, and without a printer
        // list, leaves the popup empty and Print disabled.
        PlistDict arguments{{SK::kFilePathList, PlistArray(paths.cbegin(), paths.cend())},
                            {SK::kToPrinter, destinationText()}};
        for (const auto& [key, value] : extra)
            arguments.insert(key, value);
        m_delegate->doScriptCommand(arguments);
        ASSERT_TRUE(waitForShownWindow());
    }

    // On the box itself: a click beyond its text does not toggle it.
    static void clickBox(const QString& name)
    {
        // Six pixels in from the left edge, at half the height, lands on the mark: in a box 20
        // pixels high that is the point (6, 10).
        QCheckBox* box = child<QCheckBox>(name);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }

    void clickPrint() { QTest::mouseClick(child<QPushButton>(u"_printButton"_s), Qt::LeftButton); }
};

TEST_F(OptionWinControllerTest, PrintQueuesWithTheOptionsShown)
{
    // The script speaks the server's tags and the panes their own keywords: CL_COLMD=2 is shown as
    // ColorModel CMYK2, and CMYK1 leaves as CL_COLMD=1. The conversion is thus covered in both
    // directions.
    showForScript({document(u"a.pdf"_s)}, {{SK::kPrintOption, xmlText(PlistDict{{u"CL_COLMD"_s, qint64(2)}})}});
    EXPECT_EQ(m_host->shown.value(u"ColorModel"_s), Platform::PlistValue(u"CMYK2"_s)) << "the script's options shown";
    EXPECT_EQ(child<QLabel>(u"_fileName"_s)->text(), u"a.pdf"_s);
    EXPECT_EQ(child<QComboBox>(u"_distinationPopup"_s)->currentText(), u"Simulator"_s);
    EXPECT_TRUE(child<QLabel>(u"_logicalPrinterInfoField"_s)->text().startsWith(u"Simulator "_s + m_sim.hostPort()));
    EXPECT_EQ(child<QLabel>(u"_jobName"_s)->text(), u"Automatic"_s) << "the localised choice";
    ASSERT_TRUE(child<QPushButton>(u"_printButton"_s)->isEnabled());

    // Changed after the window took over the script's options, so the job has to carry what is
    // shown at the click and not what the script asked for.
    m_host->shown.insert(u"ColorModel"_s, u"CMYK1"_s);
    clickPrint();
    ASSERT_TRUE(waitForJobs(1));
    // The closing & ends the value, so a job with CL_COLMD=10 would not match.
    EXPECT_TRUE(m_sim.jobFile(1, u"options.txt"_s).contains("CL_COLMD=1&"))
        << m_sim.jobFile(1, u"options.txt"_s).toStdString();
    EXPECT_EQ(m_host->checkCount, 1);
    EXPECT_FALSE(window().isShown());
    // The script's arguments go with the run, otherwise the next window would start with them.
    EXPECT_FALSE(window().holdsScriptArguments());
}

// The Save Settings button's menu is validated as it opens: Save Applet needs a destination.
TEST_F(OptionWinControllerTest, SaveAppletIsOfferedOnlyWithADestination)
{
    struct Case {
        const char* name;
        bool fromScript;
        bool offered;
    };
    for (const Case& c : {Case{"the script's destination", true, true}, Case{"no destination", false, false}}) {
        SCOPED_TRACE(c.name);
        if (c.fromScript) {
            showForScript({document(u"a.pdf"_s)});
        } else {
            // Opening a file names no destination, so the popup stays empty and the menu item must
            // be disabled.
            m_delegate->applicationOpenFile(document(u"b.pdf"_s));
            ASSERT_TRUE(waitForShownWindow());
        }
        QMenu* menu = child<ButtonWithPopUpMenu>(u"_saveSettingsButton"_s)->popUpMenu();
        ASSERT_NE(menu, nullptr);
        // Emitted by hand: this is the signal a menu sends before it opens, and the menu need not
        // appear on screen for its items to be validated.
        emit menu->aboutToShow();
        for (QAction* item : menu->actions())
            EXPECT_EQ(item->isEnabled(), item->objectName() == u"saveApplet:"_s ? c.offered : true)
                << item->objectName().toStdString();
        // Ends this row's run, so that the next row starts with a window of its own.
        window().cancelButton();
    }
}

TEST_F(OptionWinControllerTest, RetrieveAndSpotColorOfferNothing)
{
    showForScript({document(u"a.pdf"_s)});
    // Both buttons stay disabled although the run has a destination and a document.
    EXPECT_FALSE(child<QPushButton>(u"_downloadButton"_s)->isEnabled());
    EXPECT_FALSE(child<QPushButton>(u"_downloadSpotColorButton"_s)->isEnabled());
    window().cancelButton();
}

TEST_F(OptionWinControllerTest, PrintFollowsItsRuleAfterTheDestinationPopupIsRebuilt)
{
    showForScript({document(u"a.pdf"_s)});
    ASSERT_TRUE(child<QPushButton>(u"_printButton"_s)->isEnabled());
    // As after OK in the destination chooser, which rebuilds the popup.
    window()._buildPrinterPupup();
    // Print depends on the popup having a destination, so its state has to be right again once the
    // items have been replaced.
    EXPECT_TRUE(child<QPushButton>(u"_printButton"_s)->isEnabled());
    window().cancelButton();
}

TEST_F(OptionWinControllerTest, PrinterListFileFirstNamesTheDestinationOfEveryDocument)
{
    // One printer a line, its fields separated by tabs. The first is the host and port, and the
    // last is the name that the popup shows.
    const LauncherPrinterList list((m_sim.hostPort() + u"\thttp\tSample\t3\t0\tFrom launcher\n"_s).toUtf8());
    const QString a = document(u"a.pdf"_s);
    const QString b = document(u"b.pdf"_s);
    // The list has to be opened before the documents. It is then taken as the destination and left
    // out of the run's file paths.
    m_delegate->applicationOpenFile(list.path());
    m_delegate->applicationOpenFile(a);
    m_delegate->applicationOpenFile(b);
    ASSERT_TRUE(waitForShownWindow());
    EXPECT_EQ(window().filePathArray(), (QStringList{a, b}));
    EXPECT_EQ(child<QComboBox>(u"_distinationPopup"_s)->currentText(), u"From launcher"_s);
    // A click on Print queues the current document and brings the window back for the next one, so
    // two documents need two clicks.
    clickPrint();
    ASSERT_TRUE(waitForShownWindow()) << "shown again for the second document";
    EXPECT_EQ(child<QLabel>(u"_fileName"_s)->text(), u"b.pdf"_s);
    clickPrint();
    ASSERT_TRUE(waitForJobs(2));
    EXPECT_TRUE(QFile::exists(list.path())) << "the list file is not deleted";
}

TEST_F(OptionWinControllerTest, PrinterListFileInSecondPlaceIsADocument)
{
    const LauncherPrinterList list((m_sim.hostPort() + u"\thttp\tSample\t3\t0\tFrom launcher\n"_s).toUtf8());
    const QString a = document(u"a.pdf"_s);
    m_delegate->applicationOpenFile(a);
    m_delegate->applicationOpenFile(list.path());
    ASSERT_TRUE(waitForShownWindow());
    // The same file opened after a document is just another document: it joins the paths and its
    // contents name no printer, which is why the popup stays empty.
    EXPECT_EQ(window().filePathArray(), (QStringList{a, list.path()}));
    EXPECT_EQ(child<QComboBox>(u"_distinationPopup"_s)->count(), 0);
    EXPECT_FALSE(child<QPushButton>(u"_printButton"_s)->isEnabled()) << "no destination";
}

TEST_F(OptionWinControllerTest, SameSettingsQueueTheRestWithoutShowingAgain)
{
    showForScript({document(u"a.pdf"_s), document(u"b.pdf"_s)});
    ASSERT_TRUE(child<QCheckBox>(u"_isSameSettingForNext"_s)->isVisible());
    clickBox(u"_isSameSettingForNext"_s);
    // With the box ticked one set of options serves the remaining documents, so the label no
    // longer names a single file.
    EXPECT_EQ(child<QLabel>(u"_fileName"_s)->text(), u"-"_s);
    // Taken after the first showing. If the count is the same once both jobs have arrived, the
    // window was not shown for b.pdf.
    const int shownBefore = m_host->willShowCount;
    clickPrint();
    ASSERT_TRUE(waitForJobs(2));
    EXPECT_EQ(m_host->willShowCount, shownBefore);
}

TEST_F(OptionWinControllerTest, CancelOnTheSecondDocumentDropsTheFirstJobToo)
{
    showForScript({document(u"a.pdf"_s), document(u"b.pdf"_s)});
    clickPrint();
    ASSERT_TRUE(waitForShownWindow());
    // The first job is queued but held while the run still has a document to show. That is what
    // lets Cancel on the second document take it back.
    EXPECT_EQ(ProgressWinController::sharedInstance().jobCount(), 1);
    QTest::mouseClick(child<QPushButton>(u"_cancelButton"_s), Qt::LeftButton);
    EXPECT_FALSE(window().isShown());
    EXPECT_EQ(ProgressWinController::sharedInstance().jobCount(), 0);
    // Gives a job that was sent after all the time to reach the simulator, so the count of 0 below
    // means something.
    QTest::qWait(300);
    EXPECT_EQ(m_sim.requestCount(), 0);
    EXPECT_FALSE(m_delegate->collector().isRunActive());
}

TEST_F(OptionWinControllerTest, UseServerSettingSendsNoOptions)
{
    showForScript({document(u"a.pdf"_s)}, {{SK::kPrintOption, xmlText(PlistDict{{u"CL_COLMD"_s, qint64(2)}})}});
    // The script did ask for CL_COLMD=2. The box has to keep that out of the job, not merely hide
    // it in the panes.
    clickBox(u"_isUseServerSetting"_s);
    ASSERT_TRUE(child<QCheckBox>(u"_isUseServerSetting"_s)->isChecked());
    clickPrint();
    ASSERT_TRUE(waitForJobs(1));
    EXPECT_FALSE(m_sim.jobFile(1, u"options.txt"_s).contains("CL_COLMD"))
        << m_sim.jobFile(1, u"options.txt"_s).toStdString();
}

TEST_F(OptionWinControllerTest, AFailedConsistencyCheckKeepsTheWindowOpen)
{
    showForScript({document(u"a.pdf"_s)});
    // Set once the window is up, so that the check made on Print is the one that fails.
    m_host->consistent = false;
    clickPrint();
    EXPECT_TRUE(window().isShown());
    EXPECT_EQ(ProgressWinController::sharedInstance().jobCount(), 0);
    // The refused Print leaves the flag at 1 and the run goes on. Cancel, which ends the run, puts
    // it back to 0.
    EXPECT_EQ(window().multFileRestoreFlag(), 1);
    window().cancelButton();
    EXPECT_EQ(window().multFileRestoreFlag(), 0) << "cleared with the run";
}

TEST_F(OptionWinControllerTest, OutputToFileRenamesPrintToSave)
{
    showForScript({document(u"a.pdf"_s)});
    EXPECT_EQ(child<QPushButton>(u"_printButton"_s)->text(), u"Print"_s);
    clickBox(u"_isSaveToFile"_s);
    EXPECT_EQ(child<QPushButton>(u"_printButton"_s)->text(), u"Save"_s);
    clickBox(u"_isSaveToFile"_s);
    EXPECT_EQ(child<QPushButton>(u"_printButton"_s)->text(), u"Print"_s);
}

TEST_F(OptionWinControllerTest, SaveSettingsWritesTheDefaultsOnlyWhenConsistent)
{
    showForScript({document(u"a.pdf"_s)}, {{SK::kPrintOption, xmlText(PlistDict{{u"CL_COLMD"_s, qint64(2)}})}});
    Platform::UserDefaults& defaults = Platform::UserDefaults::standardUserDefaults();
    // The refusal comes first, while nothing is stored yet, so isStored can tell "not written"
    // from "written with an old value".
    m_host->consistent = false;
    window().saveOptSetting();
    EXPECT_FALSE(defaults.isStored(AppKeys::kPrintOption));

    m_host->consistent = true;
    clickBox(u"_isSaveToFile"_s);
    window().saveOptSetting();
    EXPECT_TRUE(defaults.boolForKey(AppKeys::kIsWriteToFile));
    // The defaults keep the panes' own keywords and values, ColorModel=CMYK2, and not the server
    // tag CL_COLMD=2 that the script brought.
    EXPECT_EQ(defaults.dictionaryForKey(AppKeys::kPrintOption).value(u"ColorModel"_s),
              Platform::PlistValue(u"CMYK2"_s));
    const PlistDict destination = defaults.dictionaryForKey(AppKeys::kDefaultDestination);
    // The address is stored under nbpZone. A password must not be stored with the destination.
    EXPECT_EQ(destination.value(u"nbpZone"_s), Platform::PlistValue(m_sim.hostPort()));
    EXPECT_FALSE(destination.contains(u"password"_s));
    window().cancelButton();
}

TEST_F(OptionWinControllerTest, ViewStylesMoveTheTabViewBesideTheTree)
{
    // The language, the tree flag and the two panes are in place before the shell window is
    // fetched below. The two tabs, the two rows and the wider German column are expected from
    // them.
    Platform::UserDefaults::standardUserDefaults().setObject(PlistArray{u"de-DE"_s}, u"AppleLanguages"_s);
    m_host->tabTree = true;
    for (const QString& name : {u"Page"_s, u"Layout"_s}) {
        auto view = std::make_unique<QWidget>();
        view->setObjectName(name);
        m_host->views.push_back(std::move(view));
    }
    QWidget* shell = window().window();
    QTabWidget* tabs = child<QTabWidget>(u"_tabView"_s);
    QTreeView* outline = child<QTreeView>(u"_outlineView"_s);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), u"Page"_s);
    ASSERT_NE(outline->model(), nullptr);
    EXPECT_EQ(outline->model()->rowCount(), 2);
    outline->setCurrentIndex(outline->model()->index(1, 0));
    EXPECT_EQ(tabs->currentIndex(), 1) << "an entry brings its pane to the front";
    EXPECT_EQ(outline->columnWidth(0), 230) << "German";
    EXPECT_EQ(tabs->geometry().x(), 220) << "the tab tree starts as a tree";
    EXPECT_TRUE(outline->isVisibleTo(shell));

    // The items are looked up by their data, so neither their order nor their translated titles
    // matter here.
    QComboBox* style = child<QComboBox>(u"_viewStyle"_s);
    style->setCurrentIndex(style->findData(OptionWinController::kViewStyleTabs));
    // A change made in code does not emit activated, Qt's signal for a user's choice, so the
    // action method is called directly.
    window().setupViewStylePopupButton();
    EXPECT_EQ(tabs->geometry().x(), 20);
    EXPECT_FALSE(outline->isVisibleTo(shell));

    style->setCurrentIndex(style->findData(OptionWinController::kViewStyleTree));
    window().setupViewStylePopupButton();
    EXPECT_EQ(tabs->geometry().x(), 220);
    // Choosing the tree twice must not move the tabs twice. They go from 220 to 20 for tabs and
    // back to 220 for the tree, a step of 200, and a second step would put them at 420.
    style->setCurrentIndex(style->findData(OptionWinController::kViewStyleTree));
    window().setupViewStylePopupButton();
    EXPECT_EQ(tabs->geometry().x(), 220) << "a tab view beyond 200 stays where it is";
}

// An empty pane host is valid input: the tab view has no pages and keeps its place.
TEST_F(OptionWinControllerTest, WithoutPanesTheWindowHasNoTabs)
{
    QTabWidget* tabs = child<QTabWidget>(u"_tabView"_s);
    EXPECT_EQ(tabs->count(), 0);
    EXPECT_EQ(tabs->geometry().x(), 220) << "the view style is left alone";
}

TEST_F(OptionWinControllerTest, DirectPrintShowsAnExceptionWhileGatheringAndQueuesNothing)
{
    // Direct printing has no window in which the user could react, so the exception must end as an
    // alert, and the run must end too, or the next one could not start. Nothing may be queued or
    // sent on the way.
    m_host->throwOnGather = true;
    m_delegate->doScriptCommand(PlistDict{{SK::kFilePathList, PlistArray{document(u"a.pdf"_s)}},
                                          {SK::kToPrinter, destinationText()},
                                          {SK::kIsPrintWithoutDlg, true}});
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_alerts.empty(); }, kWaitMs));
    EXPECT_EQ(m_alerts[0].messageText, u"Error"_s);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !m_delegate->collector().isRunActive(); }, kWaitMs));
    EXPECT_EQ(ProgressWinController::sharedInstance().jobCount(), 0);
    EXPECT_FALSE(window().isShown());
    EXPECT_EQ(m_sim.requestCount(), 0);
}

// The Sample bundle without its convert table: the same resources, linked, less the table.
QString bundleWithoutConvertTable(const QTemporaryDir& dir)
{
    // The entries of Resources are linked one by one because a single link to the folder would
    // bring the table along. The links belong to the caller's directory, which has to stay as long
    // as the bundle is in use.
    const QDir sample(QStringLiteral(FERN_SAMPLE_BUNDLE) + u"/Contents"_s);
    const QString contents = dir.filePath(u"NoTable.app/Contents"_s);
    EXPECT_TRUE(QDir().mkpath(contents + u"/Resources"_s));
    EXPECT_TRUE(QFile::link(sample.filePath(u"Info.plist"_s), contents + u"/Info.plist"_s));
    const QDir resources(sample.filePath(u"Resources"_s));
    for (const QString& name : resources.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        // Matched by part of the name, so any resource with ConvertTable in its name is left out.
        if (!name.contains(u"ConvertTable"_s)) {
            EXPECT_TRUE(QFile::link(resources.filePath(name), contents + u"/Resources/"_s + name));
        }
    }
    return dir.filePath(u"NoTable.app"_s);
}

TEST_F(OptionWinControllerTest, WithoutTheConvertTablePrintAndDirectPrintQueueNothing)
{
    QTemporaryDir bundle;
    Platform::Bundle::setMainBundlePath(bundleWithoutConvertTable(bundle));
    // Makes sure that the converter really has no table. With one, the rest of the test would go
    // through ordinary printing.
    ASSERT_EQ(PrintOptionConverter::sharedInstance().convertTable(), nullptr);

    showForScript({document(u"a.pdf"_s)});
    clickPrint();
    // Printing from the window alerts before the click returns. The direct print further down
    // reports later and is waited for.
    ASSERT_EQ(m_alerts.size(), 1u);
    EXPECT_EQ(m_alerts[0].messageText, u"Error"_s);
    EXPECT_TRUE(m_alerts[0].informativeText.contains(u"conversion table"_s));
    // A failed Print leaves the window open, and the run has to be cancelled before the second
    // half can start.
    EXPECT_TRUE(window().isShown());
    window().cancelButton();

    m_alerts.clear();
    m_delegate->doScriptCommand(PlistDict{{SK::kFilePathList, PlistArray{document(u"b.pdf"_s)}},
                                          {SK::kToPrinter, destinationText()},
                                          {SK::kIsPrintWithoutDlg, true}});
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_alerts.empty(); }, kWaitMs));
    EXPECT_EQ(m_alerts[0].messageText, u"Error"_s);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !m_delegate->collector().isRunActive(); }, kWaitMs));
    EXPECT_EQ(ProgressWinController::sharedInstance().jobCount(), 0);
    EXPECT_EQ(m_sim.requestCount(), 0);
}

TEST_F(OptionWinControllerTest, WindowFrameIsKeptUnderItsAutosaveName)
{
    showForScript({document(u"a.pdf"_s)});
    window().window()->setGeometry(40, 50, 1100, 760);
    // The frame is read back after the window was closed, and it is the size that has to match,
    // not the position.
    window().cancelButton();
    const std::optional<QRect> frame =
        Platform::UserDefaults::standardUserDefaults().frameForAutosaveName(AppKeys::kOptionWindowAutosaveName);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->size(), QSize(1100, 760));
}

// The favorites popup and the Save Favorite sheet on a shown window.
class OptionWinControllerFavoriteTest : public OptionWinControllerTest {
protected:
    // The window is up before each favorite test starts, because the popup and the sheet belong to
    // a shown window.
    void SetUp() override
    {
        OptionWinControllerTest::SetUp();
        showForScript({document(u"a.pdf"_s)});
    }
    static QDialog* sheet() { return SaveFavoriteWindowController::sharedInstance().window(); }
    static QComboBox* popup() { return child<QComboBox>(u"_favoritePopup"_s); }

    static void clickRecipientSettings(Qt::KeyboardModifiers modifiers)
    {
        QTest::mouseClick(child<QPushButton>(u"_setDestinationButton"_s), Qt::LeftButton, modifiers);
    }

    // Alt-click, fill the sheet and press Save.
    static void saveFavorite(const QString& name, const QString& comment)
    {
        // Alt turns the button from the destination chooser into Save Favorite. The sheet starts
        // with the name and comment of the popup's current entry, so both fields are always set
        // here.
        clickRecipientSettings(Qt::AltModifier);
        ASSERT_TRUE(sheet()->isVisible());
        sheet()->findChild<QLineEdit*>(u"_favoriteName"_s)->setText(name);
        sheet()->findChild<QLineEdit*>(u"_comment"_s)->setText(comment);
        QTest::mouseClick(sheet()->findChild<QPushButton*>(u"_okButton"_s), Qt::LeftButton);
    }

    static void pick(const QString& title)
    {
        // An unknown title gives index -1, which leaves the popup without a selection. Setting the
        // index in code is not a user's choice for Qt, so the action is called afterwards.
        popup()->setCurrentIndex(popup()->findText(title));
        window().selectFavoritePopup();
    }
};

TEST_F(OptionWinControllerFavoriteTest, TheSheetTextsHaveEntriesInTheStringTable)
{
    const QString path = BSPrincipalBundle().pathForResource(u"Localizable"_s, u"strings"_s);
    // A .strings file reads as a dictionary, and the texts' keys are looked for in it. That the
    // keys exist is checked, not how they are translated.
    const std::optional<Platform::PlistValue> table = Platform::PropertyList::readFile(path);
    ASSERT_TRUE(table && table->isDict()) << path.toStdString();
    for (const QString& key :
         {AppKeys::kStrFavoriteName, AppKeys::kStrComment, AppKeys::kStrSaveFavorite, AppKeys::kStrSave,
          AppKeys::kStrCancel, AppKeys::kStrPlaceholderMaxChars, AppKeys::kStrUntitled})
        EXPECT_TRUE(table->toDict().contains(key)) << key.toStdString();
}

TEST_F(OptionWinControllerFavoriteTest, RecipientSettingsOpensTheChooserOrWithAltTheSaveSheet)
{
    // The popup stays hidden until the button is clicked with Alt. A plain click opens the chooser
    // and leaves the popup as it was.
    EXPECT_FALSE(popup()->isVisible());
    clickRecipientSettings({});
    EXPECT_TRUE(ChooserSheetConroller::sharedInstance().window()->isVisible());
    EXPECT_FALSE(popup()->isVisible());
    // The chooser is closed before the next click, so that the two sheets are not open together.
    ChooserSheetConroller::sharedInstance().sheetCancel();

    clickRecipientSettings(Qt::AltModifier);
    EXPECT_TRUE(popup()->isVisible());
    ASSERT_TRUE(sheet()->isVisible());
    EXPECT_EQ(sheet()->windowTitle(), u"Save Favorite"_s);
    EXPECT_EQ(sheet()->findChild<QLineEdit*>(u"_favoriteName"_s)->text(), QString()) << "the default entry";
    EXPECT_EQ(sheet()->findChild<QLineEdit*>(u"_comment"_s)->text(), QString());

    // The default favorite's name is refused and the sheet stays open.
    sheet()->findChild<QLineEdit*>(u"_favoriteName"_s)->setText(u"Default"_s);
    QTest::mouseClick(sheet()->findChild<QPushButton*>(u"_okButton"_s), Qt::LeftButton);
    // "Default" is the title of the popup's fixed first entry, so a favorite of that name could
    // not be told from it. The sheet stays open to let the user correct the name.
    ASSERT_EQ(m_alerts.size(), 1u);
    EXPECT_FALSE(m_alerts[0].informativeText.isEmpty());
    EXPECT_TRUE(sheet()->isVisible());
    SaveFavoriteWindowController::sharedInstance().sheetCancel();
    EXPECT_FALSE(sheet()->isVisible());
    // The one item is the Default entry.
    EXPECT_EQ(popup()->count(), 1) << "nothing saved";
}

TEST_F(OptionWinControllerFavoriteTest, DefaultsSavedAsFavoriteAndAppliedRoundTrip)
{
    // The encoder has to be loaded first, because the options include a password. Without it
    // saving ends in an alert, as the test on failures expects.
    ASSERT_EQ(loadEncDec(FERN_SAMPLE_BUNDLE "/Contents/Resources"), 0);
    // With the Default entry current, the pane host's defaults are what gets saved as the
    // favorite.
    m_host->defaults = PlistDict{{u"ColorModel"_s, u"CMYK2"_s}, {u"SecPrintPassword"_s, u"1234"_s}};
    saveFavorite(u"Mine"_s, u"for proofs"_s);
    EXPECT_TRUE(m_alerts.empty());
    EXPECT_FALSE(sheet()->isVisible());
    ASSERT_EQ(popup()->currentText(), u"Mine"_s);
    // The item carries the path of its favorite file as data, and the file is named after the
    // favorite: Mine becomes Mine.pfj.
    const QString path = popup()->currentData().toString();
    EXPECT_TRUE(path.endsWith(u"/Mine.pfj"_s)) << path.toStdString();

    const FavoriteFile stored = FavoriteFile::favoriteFileWithContentsOfFile(path);
    EXPECT_EQ(stored.comment(), u"for proofs"_s);
    ASSERT_TRUE(stored.options());
    // The file holds server tags, so ColorModel CMYK2 is found as CL_COLMD 2 and SecPrintPassword
    // as SC_PASSWD. The password is compared with its clear form alone, since the encoded text is
    // the library's affair.
    EXPECT_EQ(stored.options()->value(u"CL_COLMD"_s).toString(), u"2"_s) << "server tags";
    const QString password = stored.options()->value(u"SC_PASSWD"_s).toString();
    EXPECT_FALSE(password.isEmpty());
    EXPECT_NE(password, u"1234"_s) << "no clear password in the file";

    // Emptied so that the values found after the pick can come from nowhere but the favorite.
    m_host->shown.clear();
    const int restored = m_host->restoreCount;
    pick(u"Mine"_s);
    EXPECT_EQ(m_host->shown.value(u"ColorModel"_s), Platform::PlistValue(u"CMYK2"_s));
    EXPECT_EQ(m_host->shown.value(u"SecPrintPassword"_s), Platform::PlistValue(u"1234"_s)) << "internal form";
    EXPECT_EQ(m_host->restoreCount, restored + 1);
    // Picking the entry that is already in effect must not restore its values again, which would
    // overwrite what the user changed in the panes since.
    pick(u"Mine"_s);
    EXPECT_EQ(m_host->restoreCount, restored + 1) << "the same pick twice applies once";

    m_host->shown.clear();
    // Changed after the favorite was saved. The Default entry reads the host's defaults when it is
    // picked, so CMYK1 appears and not the CMYK2 from before.
    m_host->defaults = PlistDict{{u"ColorModel"_s, u"CMYK1"_s}};
    pick(u"Default"_s);
    EXPECT_EQ(m_host->shown.value(u"ColorModel"_s), Platform::PlistValue(u"CMYK1"_s)) << "the pane host's defaults";
    window().cancelButton();
}

TEST_F(OptionWinControllerFavoriteTest, SavingUnderAnExistingNameReplacesItsItem)
{
    m_host->defaults = PlistDict{{u"ColorModel"_s, u"CMYK2"_s}};
    saveFavorite(u"Mine"_s, u"first"_s);
    ASSERT_EQ(popup()->currentText(), u"Mine"_s);
    const int count = popup()->count();

    // Saved again from its own item: the sheet starts with its name and comment.
    clickRecipientSettings(Qt::AltModifier);
    EXPECT_EQ(sheet()->findChild<QLineEdit*>(u"_favoriteName"_s)->text(), u"Mine"_s);
    EXPECT_EQ(sheet()->findChild<QLineEdit*>(u"_comment"_s)->text(), u"first"_s);
    // Only the comment is edited. Saving under the same name has to replace the file and keep both
    // the number of items and the selection.
    sheet()->findChild<QLineEdit*>(u"_comment"_s)->setText(u"second"_s);
    QTest::mouseClick(sheet()->findChild<QPushButton*>(u"_okButton"_s), Qt::LeftButton);

    EXPECT_EQ(popup()->count(), count);
    EXPECT_EQ(popup()->currentText(), u"Mine"_s);
    const FavoriteFile stored = FavoriteFile::favoriteFileWithContentsOfFile(popup()->currentData().toString());
    EXPECT_EQ(stored.comment(), u"second"_s);
    ASSERT_TRUE(stored.options());
    EXPECT_EQ(stored.options()->value(u"CL_COLMD"_s).toString(), u"2"_s) << "the favorite's own options";
    window().cancelButton();
}

// A chosen favorite whose file the door refuses is told in one alert that says which way, never
// as missing, and changes nothing.
TEST_F(OptionWinControllerFavoriteTest, AChosenFavoriteTheDoorRefusesIsToldByItsKind)
{
    m_host->defaults = PlistDict{{u"ColorModel"_s, u"CMYK2"_s}};
    saveFavorite(u"Mine"_s, QString());
    ASSERT_EQ(popup()->currentText(), u"Mine"_s);
    const QString path = popup()->currentData().toString();
    const QTemporaryDir elsewhere;
    const QString good = elsewhere.filePath(u"good"_s);
    // Copied before the loop, because each row removes the file at path. The copy lies outside the
    // favorites folder and gives a plant a valid favorite to work with.
    ASSERT_TRUE(QFile::copy(path, good));
    for (const OutsideFilePlant& plant : outsideFilePlants()) {
        SCOPED_TRACE(plant.what);
        QFile::remove(path); // what the row before planted, if it planted anything
        ASSERT_FALSE(QFileInfo::exists(path));
        QString skip;
        // A plant that cannot be made on this system says why and its row is skipped. A failure
        // without a reason fails the test.
        if (!plant.make(path, good, FavoriteFile::kMaxFileBytes, &skip)) {
            ASSERT_FALSE(skip.isEmpty()) << "could not plant";
            continue;
        }
        // Going to Default first is needed: picking the entry that is already current applies
        // nothing and would raise no alert. The alerts and the restore count are then taken
        // afresh, so that just the second pick is measured.
        pick(u"Default"_s);
        m_alerts.clear();
        const int restored = m_host->restoreCount;
        pick(u"Mine"_s);
        ASSERT_EQ(m_alerts.size(), 1u);
        EXPECT_EQ(m_alerts[0].messageText, u"Error"_s);
        EXPECT_TRUE(m_alerts[0].informativeText.contains(refusedFileAlertWords(plant.failure)))
            << m_alerts[0].informativeText.toStdString();
        // The alert names the path as well as the kind of refusal, so the user can find the file.
        EXPECT_TRUE(m_alerts[0].informativeText.contains(path)) << m_alerts[0].informativeText.toStdString();
        EXPECT_EQ(m_host->restoreCount, restored) << "nothing applied";
    }
    window().cancelButton();
}

TEST_F(OptionWinControllerFavoriteTest, FailuresAlertAndAddNoItem)
{
    struct Case {
        const char* name;
        PlistDict defaults;
        QString informativeText;
    };
    const Case cases[] = {
        // No options to write: the favorite folder refuses it.
        {"nothing to save", {}, u"The favorite could not be saved."_s},
        // No encoder library is loaded, so the password cannot be encoded.
        {"password", PlistDict{{u"SecPrintPassword"_s, u"1234"_s}}, u"Exception: "_s},
    };
    for (const Case& c : cases) {
        m_alerts.clear();
        m_host->defaults = c.defaults;
        // Back to the Default entry, so that the row's own defaults are what the sheet tries to
        // save.
        popup()->setCurrentIndex(0);
        saveFavorite(u"Broken"_s, QString());
        ASSERT_EQ(m_alerts.size(), 1u) << c.name;
        EXPECT_EQ(m_alerts[0].messageText, u"Error"_s) << c.name;
        // Compared by its beginning, since the text of the exception follows after "Exception: ".
        EXPECT_TRUE(m_alerts[0].informativeText.startsWith(c.informativeText))
            << c.name << " " << m_alerts[0].informativeText.toStdString();
        // A failed save must not leave an entry that has no file behind it.
        EXPECT_EQ(popup()->count(), 1) << c.name;
        EXPECT_EQ(popup()->findText(u"Broken"_s), -1) << c.name;
    }
    window().cancelButton();
}

} // namespace

namespace {

class OptionWinControllerWithPanesTest : public OptionWinControllerTest {
protected:
    bool usesFakePanes() const override { return false; }

    static OrvalPluginQORAUI* optionControl(const QString& keyword)
    {
        // The search covers the whole window, so a control is found even when the tab it lies on
        // is not in front.
        for (OrvalPluginQORAUI* control : window().window()->findChildren<OrvalPluginQORAUI*>()) {
            if (control->mainKeyword() == keyword)
                return control;
        }
        ADD_FAILURE() << "no control " << keyword.toStdString();
        return nullptr;
    }
    // The user's choice of a popup item.
    static void choose(QComboBox* popup, int index)
    {
        // Catches the -1 that findText gives for a text the popup does not have.
        ASSERT_GE(index, 0);
        popup->setCurrentIndex(index);
        // setCurrentIndex changes the item but does not emit activated, so the signal of a user's
        // choice is sent by hand. The rules that show and hide panes are expected to follow such a
        // choice.
        emit popup->activated(index);
    }
    // The item of the option's popup with the text.
    static void chooseItem(const QString& keyword, const QString& text)
    {
        QComboBox* popup = optionControl(keyword)->popupButtonWidget();
        choose(popup, popup->findText(text));
    }
    // What the imposition rules show and what the job is sent with.
    struct Seen {
        bool pagesPerSheetHidden;
        bool templateHidden;
        std::optional<PlistDict> forTheJob;
        // Two states are equal only if both hidden flags and all values for the job agree, so a
        // pane that looks right but sends something else still counts as a difference.
        bool operator==(const Seen&) const = default;
        // GoogleTest finds this function by its name and argument type and uses it to print both
        // states when a comparison fails.
        friend void PrintTo(const Seen& seen, std::ostream* os)
        {
            *os << "pages per sheet hidden " << seen.pagesPerSheetHidden << ", template hidden " << seen.templateHidden
                << ", for the job " << ::testing::PrintToString(seen.forTheJob);
        }
    };
    static Seen seen()
    {
        // isHidden tells whether the control itself was hidden. isVisible would also be false for
        // a control on a tab that is not in front, whatever the rules say.
        return Seen{optionControl(u"NUpCount"_s)->isHidden(), optionControl(u"ImpositionTemplate"_s)->isHidden(),
                    window()._gatherPrintOptionValues(true)};
    }
};

// The same values show the same panes and send the same options, whatever came before: the
// first showing with fresh defaults, the user's choice of N-up and Off again, a restore.
TEST_F(OptionWinControllerWithPanesTest, TheSameValuesShowTheSamePanesWhateverCameBefore)
{
    showForScript({document(u"a.pdf"_s)});
    // The state every later step has to come back to. Taken right after the first showing, it
    // holds what fresh defaults give before any rule was set off by a choice.
    const Seen first = seen();
    EXPECT_EQ(optionControl(u"ImpositionMode"_s)->getStringValue(), u"Off"_s);
    EXPECT_TRUE(first.pagesPerSheetHidden);
    EXPECT_TRUE(first.templateHidden);

    // Items are chosen by their text, "N-up", while a restore takes the option's value, "NUp".
    // Both routes must show the pages per sheet, and N-up and Template exclude each other's
    // control.
    chooseItem(u"ImpositionMode"_s, u"N-up"_s);
    EXPECT_FALSE(optionControl(u"NUpCount"_s)->isHidden());
    EXPECT_TRUE(optionControl(u"ImpositionTemplate"_s)->isHidden());
    chooseItem(u"ImpositionMode"_s, u"Template"_s);
    EXPECT_TRUE(optionControl(u"NUpCount"_s)->isHidden());
    EXPECT_FALSE(optionControl(u"ImpositionTemplate"_s)->isHidden());
    chooseItem(u"ImpositionMode"_s, u"Off"_s);
    EXPECT_EQ(seen(), first) << "after the user's choice";

    window()._restorePrintOptionValues(PlistDict{{u"ImpositionMode"_s, u"NUp"_s}});
    EXPECT_FALSE(optionControl(u"NUpCount"_s)->isHidden());
    // Restores the defaults over N-up. If a rule ran on a choice but not on a restore, the pages
    // per sheet would stay visible and the comparison would fail.
    window()._restorePrintOptionValues(OptionPaneHost::shared().defaultSettings());
    EXPECT_EQ(seen(), first) << "after a restore of the defaults";
    window().cancelButton();
}

// A server that takes the query and never answers keeps no window away: the window shows with
// the job folder popup waiting, and closes at once.
TEST_F(OptionWinControllerWithPanesTest, TheWindowShowsWhileTheServerKeepsTheJobFoldersBack)
{
    // Ten times the longest wait of this test, so the answer cannot arrive while the popup is
    // being looked at.
    m_sim.setScenario(u"getJobFolderList.delay-ms"_s, QString::number(10 * kWaitMs));
    showForScript({document(u"a.pdf"_s)});
    auto* folders = window().window()->findChild<QComboBox*>(u"JobFolder"_s);
    ASSERT_NE(folders, nullptr);
    // The query has to be under way first. Without this wait the popup could be caught before
    // anything was asked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_sim.soapLog().filter(u"getJobFolderList"_s).size() == 1; }, kWaitMs));
    EXPECT_FALSE(folders->isEnabled());
    ASSERT_EQ(folders->count(), 1);
    // An ellipsis as the single item marks a list that is still on its way, and the popup cannot
    // be opened until then.
    EXPECT_EQ(folders->itemText(0), u"\u2026"_s);
    // The query is still open here, and closing must not wait for its answer.
    window().cancelButton();
    EXPECT_FALSE(window().isShown());
}

// The same for the device rows of the tray and finisher popups, which keep the choices and
// values they had while the server holds the rows back.
TEST_F(OptionWinControllerWithPanesTest, TheWindowShowsWhileTheServerKeepsTheDeviceRowsBack)
{
    const QStringList held{u"getFeederInfoList"_s, u"getStackerInfoList"_s, u"getPrePostDeviceList"_s};
    for (const QString& operation : held)
        m_sim.setScenario(operation + u".delay-ms"_s, QString::number(10 * kWaitMs));
    showForScript({document(u"a.pdf"_s)});
    const auto asked = [&] {
        // One of the three operations in the log is enough to know that the device was asked and
        // its answer is held back.
        return std::any_of(held.cbegin(), held.cend(),
                           [&](const QString& operation) { return !m_sim.soapLog().filter(operation).isEmpty(); });
    };
    ASSERT_TRUE(QTest::qWaitFor(asked, kWaitMs)) << m_sim.soapLog().join(u'|').toStdString();
    for (const QString& keyword : {u"Staple"_s, u"Punch"_s, u"Fold"_s, u"CreaseMode"_s}) {
        // Missing rows must not be read as a missing finisher: the controls stay in view with
        // their values until the device has answered.
        EXPECT_FALSE(optionControl(keyword)->isHidden()) << keyword.toStdString();
        EXPECT_EQ(optionControl(keyword)->getStringValue(), u"None"_s) << keyword.toStdString();
    }
    EXPECT_EQ(optionControl(u"OutputBin"_s)->popupButtonWidget()->count(), 3);
    EXPECT_EQ(optionControl(u"VKInputSlot"_s)->getStringValue(), u"AutoSelect"_s);
    window().cancelButton();
    EXPECT_FALSE(window().isShown());
}

// A profile chosen in the option window's profile popup: the panes show its values, with the
// rules, and the job is sent with them.
TEST_F(OptionWinControllerWithPanesTest, AChosenProfileSetsThePanesValues)
{
    const QString folder = AppPreference::sharedInstance().firstProfileFolder(true);
    QFile file(folder + u"/Office.cps"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A profile is plain text with one keyword=value a line, written in the options' own values.
    // It has to be in the folder before the window opens, so that the popup lists it under its
    // base name, Office.
    file.write("Copies=5\r\nImpositionMode=NUp\r\nStaple=TopLeftCorner\r\n");
    file.close();
    showForScript({document(u"a.pdf"_s)});
    QComboBox* profiles = child<QComboBox>(u"_profilePopup"_s);
    choose(profiles, profiles->findText(u"Office"_s));

    EXPECT_EQ(optionControl(u"Copies"_s)->textWidget()->text(), u"5"_s);
    // The popup shows the title of a value: NUp appears as "N-up" and TopLeftCorner as "Top left".
    // What is gathered for the job further down is the value again.
    EXPECT_EQ(optionControl(u"ImpositionMode"_s)->popupButtonWidget()->currentText(), u"N-up"_s);
    EXPECT_FALSE(optionControl(u"NUpCount"_s)->isHidden()) << "the rules of the values applied";
    EXPECT_EQ(optionControl(u"Staple"_s)->popupButtonWidget()->currentText(), u"Top left"_s);
    const std::optional<PlistDict> forTheJob = window()._gatherPrintOptionValues(true);
    ASSERT_TRUE(forTheJob);
    // The number of copies travels as text, so it is compared with "5" and not with the integer.
    EXPECT_EQ(forTheJob->value(u"Copies"_s), Platform::PlistValue(u"5"_s));
    EXPECT_EQ(forTheJob->value(u"ImpositionMode"_s), Platform::PlistValue(u"NUp"_s));
    EXPECT_EQ(forTheJob->value(u"Staple"_s), Platform::PlistValue(u"TopLeftCorner"_s));
    EXPECT_TRUE(m_alerts.empty());

    clickPrint();
    ASSERT_TRUE(waitForJobs(1));
    const QByteArray options = m_sim.jobFile(1, u"options.txt"_s);
    // The last stage: Copies=5 from the profile reaches the server as OT_COPIES=5, with the &
    // closing the value so that 50 would not match.
    EXPECT_TRUE(options.contains("OT_COPIES=5&")) << options.toStdString();
}

TEST_F(OptionWinControllerWithPanesTest, PrintQueuesWhatThePanesShow)
{
    showForScript({document(u"a.pdf"_s)});
    EXPECT_GT(child<QTabWidget>(u"_tabView"_s)->count(), 0) << "the Sample product's panes";
    OrvalPluginQORAUI* colorModel = nullptr;
    for (OrvalPluginQORAUI* control : window().window()->findChildren<OrvalPluginQORAUI*>()) {
        if (control->mainKeyword() == u"ColorModel"_s)
            colorModel = control;
    }
    ASSERT_NE(colorModel, nullptr);
    EXPECT_EQ(colorModel->getStringValue(), u"CMYK1"_s);
    QAbstractButton* other = nullptr;
    // Takes a button that is not checked, so that the click is sure to change the value. CMYK2
    // must be the result of it.
    for (QAbstractButton* button : colorModel->radioButtons()) {
        if (!button->isChecked())
            other = button;
    }
    ASSERT_NE(other, nullptr);
    QTabWidget* tabs = child<QTabWidget>(u"_tabView"_s);
    for (int i = 0; i < tabs->count(); ++i) {
        // Brings the control's tab to the front, because the simulated click needs a button that
        // is visible.
        if (tabs->widget(i)->isAncestorOf(colorModel))
            tabs->setCurrentIndex(i);
    }
    // The point lies on the button's mark near the left edge, for the same reason as with the
    // checkboxes.
    QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(6, other->height() / 2));
    EXPECT_EQ(colorModel->getStringValue(), u"CMYK2"_s);
    clickPrint();
    ASSERT_TRUE(waitForJobs(1));
    const QByteArray options = m_sim.jobFile(1, u"options.txt"_s);
    EXPECT_TRUE(options.contains("CL_COLMD=2&")) << options.toStdString();
}

} // namespace

namespace {

// What a pane shows, as the user sees it: the controls that take input or show a text or an
// image, each by the part it paints, in the pane's coordinates. A label paints its text or image
// as aligned in it, a checkbox or radio button its mark and title, a slider its groove, handle and
// tick marks; the other controls paint their whole frame. The parts inside a composite control
// (a spin box's line edit, a calendar's buttons) belong to it.
struct ShownControl {
    QWidget* widget;
    QRect frame;
};

bool isControl(const QWidget* widget)
{
    // The casts accept derived classes too, so a date field counts as a spin box. Frames, group
    // boxes and plain containers are not controls, otherwise they would overlap everything they
    // hold.
    return qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractButton*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QAbstractSlider*>(widget) ||
           qobject_cast<const QCalendarWidget*>(widget);
}

QRect paintedRect(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // A pixmap made for a dense screen is larger than the space it takes: 200 by 100 pixels at
        // a ratio of 2 cover 100 by 50 in the label, and this is the size that gets aligned.
        if (!label->pixmap().isNull())
            return QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                       label->pixmap().deviceIndependentSize().toSize(), label->contentsRect());
        return label->style()->itemTextRect(label->fontMetrics(), label->contentsRect(), int(label->alignment()),
                                            label->isEnabled(), label->text());
    }
    if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
        const QSize hint = widget->sizeHint();
        // The mark and title start at the left edge and are centred in height. A box of 200 by 30
        // with a hint of 90 by 20 gives the rectangle (0, 5, 90, 20). The hint is cut to the box,
        // since nothing is painted beyond it.
        return QRect(0, (widget->height() - hint.height()) / 2, std::min(hint.width(), widget->width()),
                     std::min(hint.height(), widget->height()));
    }
    if (auto* slider = qobject_cast<QSlider*>(widget)) {
        // Filled in by hand because QSlider's own initStyleOption is protected. The style needs
        // range, position and ticks to say where the handle and the tick marks lie.
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.tickPosition = slider->tickPosition();
        option.tickInterval = slider->tickInterval();
        option.subControls = QStyle::SC_All;
        QRect painted;
        for (QStyle::SubControl part : {QStyle::SC_SliderGroove, QStyle::SC_SliderHandle, QStyle::SC_SliderTickmarks})
            painted |= slider->style()->subControlRect(QStyle::CC_Slider, &option, part, slider);
        // The parts are united from an empty rectangle and then cut to the slider, beyond which it
        // cannot paint.
        return painted & slider->rect();
    }
    return widget->rect();
}

std::vector<ShownControl> shownControls(QWidget* pane)
{
    std::vector<ShownControl> controls;
    for (QWidget* widget : pane->findChildren<QWidget*>()) {
        // isVisibleTo asks whether the widget would be seen if the pane were. Controls hidden by a
        // rule or lying on a nested tab that is not in front are left out.
        if (!isControl(widget) || !widget->isVisibleTo(pane))
            continue;
        bool inner = false;
        // Walks up to the pane and notes any control on the way. A spin box's line edit is dropped
        // like this, as it would otherwise overlap the spin box it belongs to.
        for (QWidget* up = widget->parentWidget(); up && up != pane; up = up->parentWidget())
            inner = inner || isControl(up);
        const QRect painted = paintedRect(widget);
        // An empty rectangle, such as that of a label without text, covers nothing and is skipped.
        // The others move to pane coordinates: (0, 5, 90, 20) in a box that sits at (40, 100)
        // becomes (40, 105, 90, 20).
        if (!inner && !painted.isEmpty())
            controls.push_back({widget, painted.translated(widget->mapTo(pane, QPoint(0, 0)))});
    }
    return controls;
}

std::string describe(const ShownControl& control)
{
    const auto* label = qobject_cast<const QLabel*>(control.widget);
    const auto* button = qobject_cast<const QAbstractButton*>(control.widget);
    // Labels and buttons have a text of their own and other controls give an empty one. A message
    // reads like this: QCheckBox "Duplex" at 40,105 90x20.
    const QString text = label ? label->text() : button ? button->text() : QString();
    return (QString::fromLatin1(control.widget->metaObject()->className()) + u" \""_s + text + u"\" at "_s +
            QString::number(control.frame.x()) + u","_s + QString::number(control.frame.y()) + u" "_s +
            QString::number(control.frame.width()) + u"x"_s + QString::number(control.frame.height()))
        .toStdString();
}

// The widest line of a label's text.
int textWidth(const QLabel& label)
{
    int widest = 0;
    // Carriage return and line feed both split the text. A pair of them leaves an empty piece of
    // width 0, which cannot be the widest.
    for (const QString& line : label.text().split(QRegularExpression(u"[\r\n]"_s)))
        widest = std::max(widest, label.fontMetrics().horizontalAdvance(line));
    return widest;
}

class OptionWinControllerLayoutTest : public OptionWinControllerWithPanesTest,
                                      public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        // The language is stored before the base class launches the application, so that the
        // window is built with the German texts. For "en" nothing is stored.
        if (std::string(GetParam()) == "de")
            Platform::UserDefaults::standardUserDefaults().setObject(Platform::PlistArray{u"de"_s},
                                                                     u"AppleLanguages"_s);
        OptionWinControllerWithPanesTest::SetUp();
    }
};

TEST_P(OptionWinControllerLayoutTest, EveryPaneShowsItsTextsWholeAndNoControlOverAnother)
{
    // Held until the test ends and filled for German alone, so that numbers and dates are
    // formatted to match the language while the panes are measured.
    std::optional<GermanLocale> german;
    if (std::string(GetParam()) == "de") {
        german.emplace();
        ASSERT_TRUE(german->isSet()) << "the German locale is not installed";
    }
    showForScript({document(u"a.pdf"_s)});
    QTabWidget* tabs = child<QTabWidget>(u"_tabView"_s);
    ASSERT_GT(tabs->count(), 0);
    for (int i = 0; i < tabs->count(); ++i) {
        // A page is laid out when it is shown, so each tab comes to the front before its geometry
        // is read.
        tabs->setCurrentIndex(i);
        SCOPED_TRACE(tabs->widget(i)->objectName().toStdString());
        // A pane taller than the tab scrolls in it.
        auto* scroll = qobject_cast<QScrollArea*>(tabs->widget(i));
        ASSERT_NE(scroll, nullptr);
        QWidget* pane = scroll->widget();
        EXPECT_LE(pane->width(), scroll->viewport()->width()) << "no sideways scrolling";
        const int leftBand = pane->x();
        // What is left of the viewport to the right of the pane. With a viewport of 600 and a pane
        // of 499 at x 50 the bands are 50 and 51. An odd remainder cannot be halved, hence the
        // tolerance of 1.
        const int rightBand = scroll->viewport()->width() - pane->x() - pane->width();
        EXPECT_LE(std::abs(leftBand - rightBand), 1) << "centred, not leaving a band on one side";
        const std::vector<ShownControl> controls = shownControls(pane);
        EXPECT_FALSE(controls.empty());
        for (const ShownControl& control : controls) {
            // A label with a pixmap has no text to measure. For the others the widest line has to
            // fit into the label, or its end would be cut off.
            if (const auto* label = qobject_cast<const QLabel*>(control.widget); label && label->pixmap().isNull()) {
                EXPECT_LE(textWidth(*label), label->width()) << describe(control);
            }
            EXPECT_TRUE(pane->rect().contains(control.frame)) << describe(control) << " leaves the pane";
        }
        for (size_t a = 0; a < controls.size(); ++a) {
            // Starts after a, so each pair is compared once and no control with itself: four
            // controls make six pairs. Rectangles that merely touch share no pixel and do not
            // intersect.
            for (size_t b = a + 1; b < controls.size(); ++b) {
                EXPECT_FALSE(controls[a].frame.intersects(controls[b].frame))
                    << describe(controls[a]) << " and " << describe(controls[b]);
            }
        }
    }
    window().cancelButton();
}

// Runs the layout test once for each language, since the length of the translated texts is what
// decides whether they fit.
INSTANTIATE_TEST_SUITE_P(Languages, OptionWinControllerLayoutTest, ::testing::Values("en", "de"));

// The text of each row below the parent.
QStringList rowTexts(const QAbstractItemModel* model, const QModelIndex& parent = {})
{
    QStringList texts;
    // Reads one level of the model. The entries of nested tabs need another call with their pane's
    // index as the parent.
    for (int row = 0; row < model->rowCount(parent); ++row)
        texts << model->index(row, 0, parent).data().toString();
    return texts;
}

// The control of the option in the option window.
OrvalPluginQORAUI* controlOf(const QString& keyword)
{
    // Goes through the shared controller and not through a fixture, so tests of any fixture can
    // call it.
    for (OrvalPluginQORAUI* control :
         OptionWinController::sharedInstance().window()->findChildren<OrvalPluginQORAUI*>()) {
        if (control->mainKeyword() == keyword)
            return control;
    }
    ADD_FAILURE() << keyword.toStdString();
    return nullptr;
}

// The tab widget nested in the page of the option window's pane (which its scroll area holds).
QTabWidget* nestedIn(const QString& paneKey)
{
    // The object with the pane's key may be the scroll area around the page, so the search steps
    // inside it first. Only direct children count, so a tab widget deeper in the page is not taken
    // for the pane's own.
    QWidget* page = OptionWinController::sharedInstance().window()->findChild<QWidget*>(paneKey);
    if (auto* scroll = qobject_cast<QScrollArea*>(page))
        page = scroll->widget();
    return page ? page->findChild<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

TEST_F(OptionWinControllerWithPanesTest, TheTreeListsTheSamplePanesAndTheirNestedTabs)
{
    QWidget* shell = window().window();
    auto* outline = child<QTreeView>(u"_outlineView"_s);
    QTabWidget* tabs = child<QTabWidget>(u"_tabView"_s);
    ASSERT_TRUE(outline->isVisibleTo(shell));
    const QAbstractItemModel* model = outline->model();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(rowTexts(model), (QStringList{u"Paper"_s, u"Layout"_s, u"Color"_s, u"Finishing"_s}));
    const QModelIndex layout = model->index(1, 0);
    const QModelIndex color = model->index(2, 0);
    // The nested tabs of a pane become rows below it. Their own tab bar is then hidden, because
    // the tree is the way to reach them. The paper pane is left out of this: it has no rows below
    // it and keeps its bar.
    EXPECT_EQ(rowTexts(model, layout), (QStringList{u"Crease"_s, u"Gloss"_s, u"Delivery"_s}));
    EXPECT_EQ(rowTexts(model, color), (QStringList{u"Special toner"_s, u"Blank pages"_s}));
    EXPECT_FALSE(model->hasChildren(model->index(0, 0))) << "the paper pane's tabs are kept out";
    EXPECT_FALSE(model->hasChildren(model->index(1, 0, layout)));
    ASSERT_NE(nestedIn(u"Page"_s), nullptr);
    EXPECT_FALSE(nestedIn(u"Page"_s)->tabBar()->isHidden()) << "an excluded tab widget keeps its tabs";
    ASSERT_NE(nestedIn(u"Layout"_s), nullptr);
    EXPECT_TRUE(nestedIn(u"Layout"_s)->tabBar()->isHidden());

    // One row has to move two tab widgets: the outer one to Layout and the nested one to Gloss.
    // The crease control lies on the neighbouring nested tab and disappears with it.
    outline->setCurrentIndex(model->index(1, 0, layout));
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_TRUE(controlOf(u"Gloss"_s)->isVisibleTo(shell)) << "the flattened entry shows its nested tab";
    EXPECT_FALSE(controlOf(u"CreasePosition1"_s)->isVisibleTo(shell));
    // Goes to Blank pages first, so that the nested tab is away from Special toner. Choosing the
    // Color row itself must then bring Special toner back and hide the blank page control, while
    // the color model stays visible.
    outline->setCurrentIndex(model->index(1, 0, color));
    outline->setCurrentIndex(color);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_TRUE(controlOf(u"QZSRGBAuto"_s)->isVisibleTo(shell)) << "the pane's own nested tab comes with it";
    EXPECT_TRUE(controlOf(u"ColorModel"_s)->isVisibleTo(shell));
    EXPECT_FALSE(controlOf(u"NoBlankPages"_s)->isVisibleTo(shell));
}

// The Sample's panes in a product that starts with tabs only: its Info.plist turns the tree off.
class OptionWinControllerTabsOnlyTest : public RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        const QDir sample(QStringLiteral(FERN_SAMPLE_BUNDLE) + u"/Contents"_s);
        const QString contents = m_bundle.filePath(u"TabsOnly.app/Contents"_s);
        ASSERT_TRUE(QDir().mkpath(contents));
        // Everything but Info.plist is linked to the Sample. That one file is written anew below
        // with the changed key.
        for (const QString& name : sample.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (name != u"Info.plist"_s) {
                ASSERT_TRUE(QFile::link(sample.filePath(name), contents + u'/' + name));
            }
        }
        QFile in(sample.filePath(u"Info.plist"_s));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray info = in.readAll();
        const qsizetype key = info.indexOf("<key>QZTabTreeView</key>");
        ASSERT_GE(key, 0);
        // Replaces the first <true/> after the key, which is the key's value, by <false/>. The 7
        // is the length of "<true/>". Starting the search at the key leaves earlier entries that
        // are true untouched.
        info.replace(info.indexOf("<true/>", key), 7, "<false/>");
        QFile out(contents + u"/Info.plist"_s);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(info);
        out.close();
        // The changed bundle has to be the main one before the launch, as the product's settings
        // come from its Info.plist.
        Platform::Bundle::setMainBundlePath(m_bundle.filePath(u"TabsOnly.app"_s));
        launch();
    }
    bool usesFakePanes() const override { return false; }

    // Lives as long as the fixture, because the application reads its resources through the links
    // in it.
    QTemporaryDir m_bundle;
};

TEST_F(OptionWinControllerTabsOnlyTest, TheTreeIsBuiltWhenTheUserFirstAsksForIt)
{
    QWidget* shell = window().window();
    auto* outline = child<QTreeView>(u"_outlineView"_s);
    QTabWidget* tabs = child<QTabWidget>(u"_tabView"_s);
    EXPECT_FALSE(outline->isVisibleTo(shell));
    // No model is made while the product shows tabs only. It appears with the first choice of the
    // tree style.
    EXPECT_EQ(outline->model(), nullptr);
    EXPECT_TRUE(tabs->tabBar()->isVisibleTo(shell));
    ASSERT_NE(nestedIn(u"Layout"_s), nullptr);
    EXPECT_FALSE(nestedIn(u"Layout"_s)->tabBar()->isHidden()) << "nested tabs are reached by their own bar";

    auto* style = child<QComboBox>(u"_viewStyle"_s);
    style->setCurrentIndex(style->findData(OptionWinController::kViewStyleTree));
    window().setupViewStylePopupButton();
    ASSERT_NE(outline->model(), nullptr);
    // The same four panes as in the product that starts with the tree.
    EXPECT_EQ(rowTexts(outline->model()).size(), 4);
    // The nested bar, visible until now, gives way as soon as the tree lists its tabs.
    EXPECT_TRUE(nestedIn(u"Layout"_s)->tabBar()->isHidden());
}

} // namespace
