// The launcher's main window on a bundle of the test's own: the product table, Next's rule, the
// documents collected through the print-order window, Next's hand-over when the script fails,
// and closing.
#include "FernSpindle/FernSpindleController.h"

#include "Common/AppPreference.h"
#include "Common/PreferenceKeys.h"
#include "Common/Windows/MenuUtil.h"
#include "Common/Windows/PrintOrderWinController.h"
#include "FernLoft/Windows/ChooserSheetConroller.h"
#include "FernLoft/Windows/PreferenceWinController.h"
#include "FernSpindle/LauncherKeys.h"
#include "FernSpindle/OptionWinController.h"
#include "LauncherBundle.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "Platform/Panels.h"
#include "Platform/UserDefaults.h"
#include "PrintTo.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Platform::PlistDict;

namespace {

// The store is the same one the controller reads and writes, which lets the tests prepare it
// before a launch and inspect it afterwards. It is fetched on each call, because one test resets
// it between launches.
Platform::UserDefaults& defaults()
{
    return Platform::UserDefaults::standardUserDefaults();
}

// Three products, of which the second has no application in the bundle.
PlistDict threeProducts()
{
    return {{u"3:1"_s, LauncherBundle::product(u"Vessary T10"_s, u"00001"_s, u"T10"_s)},
            {u"3:2"_s, LauncherBundle::product(u"Vessary T20"_s, u"00002"_s, u"T20"_s)},
            {u"3:3"_s, LauncherBundle::product(u"Vessary T40"_s, u"00003"_s, u"T40"_s)}};
}

// Applications are added for T10 and T40 but not for T20, so the popup's rows 0 and 1 stand for
// the codes "00001" and "00003". A row number is therefore not a position in the product table.
class FernSpindleControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_bundle.isValid());
        ASSERT_TRUE(m_bundle.addApplication(u"T10"_s));
        ASSERT_TRUE(m_bundle.addApplication(u"T40"_s));
        ASSERT_TRUE(m_documents.isValid());
    }

    // Runs the start-up steps in the order the tests rely on: construction, then awakeFromNib,
    // then applicationWillFinishLaunching. Quitting is replaced by a counter, so a test can see
    // that it was asked for and carry on. The callback holds the fixture, so the controller must
    // not outlive it.
    std::unique_ptr<FernSpindleController> launch()
    {
        auto controller = std::make_unique<FernSpindleController>([this] { ++m_terminated; });
        controller->awakeFromNib();
        controller->applicationWillFinishLaunching();
        return controller;
    }

    // The file is really created, with a PDF header as its content, so the launcher is given a
    // path that exists. Asking for the same name again gives the same path.
    QString document(const QString& name)
    {
        const QString path = m_documents.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("%PDF-1.4\n");
        return path;
    }

    // The folder is a temporary one that differs from run to run, so the order of documents is
    // compared by file name.
    static QStringList names(const QStringList& paths)
    {
        QStringList result;
        for (const QString& path : paths)
            result << QFileInfo(path).fileName();
        return result;
    }

    // The 1 is the row the bundle selects at a first launch, when no choice is stored yet. It is
    // Vessary T40 here.
    LauncherBundle m_bundle{threeProducts(), 1};
    QTemporaryDir m_documents;
    int m_terminated = 0;
};

TEST_F(FernSpindleControllerTest, OffersTheProductsWhoseApplicationIsThereAndKeepsTheStoredChoice)
{
    {
        // The inner block destroys the first controller before the second launch, so what the
        // second one knows can come just from the stored defaults.
        const auto controller = launch();
        QComboBox* popup = controller->productPopup();
        ASSERT_EQ(popup->count(), 2);
        EXPECT_EQ(popup->itemText(0), u"Vessary T10"_s);
        EXPECT_EQ(popup->itemData(0).toInt(), 0);
        EXPECT_EQ(popup->itemText(1), u"Vessary T40"_s);
        // T40 is third in the table but gets 1, because the numbers are given after T20 has been
        // left out.
        EXPECT_EQ(popup->itemData(1).toInt(), 1);
        EXPECT_EQ(defaults().integerForKey(LauncherKeys::kSelectedProductIndex), 1) << "from QZSelectedInitProduct";
        EXPECT_EQ(popup->currentIndex(), 1);
        EXPECT_EQ(controller->selectedProductCode(), u"00003"_s);
        // A first launch writes -1, meaning no row, for the selected product's printer list. The
        // key is the common prefix followed by the product code.
        EXPECT_EQ(defaults().objectForKey(PreferenceKeys::kDestinationsHttpIndex + u"00003"_s).toInt(), -1);
        // Selecting a row also stores it. The later launch opens at row 0, so the stored choice
        // wins over the bundle's 1.
        controller->selectedProduct(0);
    }
    const auto later = launch();
    EXPECT_EQ(later->productPopup()->currentIndex(), 0);
    EXPECT_EQ(later->selectedProductCode(), u"00001"_s);
}

TEST_F(FernSpindleControllerTest, TheWindowShowsItsVersionAndTheMenusTheBundleName)
{
    const auto controller = launch();
    EXPECT_EQ(controller->window()->findChild<QLabel*>(u"_versionField"_s)->text(), u"Version 1.2.34"_s);
    EXPECT_EQ(controller->nextButton()->text(), u"Next >"_s);
    QStringList items;
    // The actions of the menu bar stand for whole menus, so the items are collected one level
    // below them.
    for (QAction* menu : controller->mainMenu()->actions()) {
        for (QAction* item : menu->menu()->actions())
            items << item->text();
    }
    EXPECT_TRUE(items.contains(u"Quit FernHarbour"_s)) << items.join(u", "_s).toStdString();
    EXPECT_EQ(controller->window()->windowTitle(), u"FernHarbour"_s);
}

TEST_F(FernSpindleControllerTest, ThePreferencesItemShowsTheSharedPreferencesWindow)
{
    const auto controller = launch();
    // The item is found by the name of its action, since its title is replaced at launch and
    // depends on the string table.
    QAction* item = MenuUtil::findMenuItemWithAction(controller->mainMenu(), u"_showPreferencePanel"_s);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(controller->mainMenu()->actions().at(0)->menu()->actions().contains(item)) << "in the application menu";
    EXPECT_EQ(item->text(), u"MenuItem:preferences"_s) << "retitled by its key (the bundle has no string table)";
    item->trigger();
    EXPECT_TRUE(PreferenceWinController::sharedInstance().window()->isVisible());
}

TEST_F(FernSpindleControllerTest, NextIsEnabledExactlyWhenTheProductHasAChosenRow)
{
    const auto controller = launch();
    EXPECT_FALSE(controller->nextButton()->isEnabled()) << "-1 stored at the first launch";
    // The rows are stored for "00001", the product of row 0, and not for "00003", which is
    // selected at launch.
    const QString key = PreferenceKeys::kDestinationsHttpIndex + u"00001"_s;
    const struct {
        const char* name;
        std::optional<int> stored;
        bool enabled;
    } cases[] = {
        {"never chosen", std::nullopt, false},
        {"row 2", 2, true},
        {"row 0", 0, true},
        {"no row", -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A missing case value is stored as a null PlistValue, which stands for a product whose
        // printer was never chosen. Row 0 is a valid choice, so the rule cannot be a plain test
        // for a non-zero number.
        defaults().setObject(c.stored ? Platform::PlistValue(*c.stored) : Platform::PlistValue(), key);
        // Selecting the product makes the controller look at the stored row again, so the button
        // is checked after this call and not straight after the write.
        controller->selectedProduct(0);
        EXPECT_EQ(controller->nextButton()->isEnabled(), c.enabled);
    }
}

TEST_F(FernSpindleControllerTest, WithoutATableOrAProductTheWindowOffersNone)
{
    const struct {
        const char* name;
        std::optional<PlistDict> table;
        QString logged;
    } cases[] = {
        {"no table", std::nullopt, u"## awakeFromNib: no product table"_s},
        {"no application", PlistDict{{u"3:2"_s, LauncherBundle::product(u"Vessary T20"_s, u"00002"_s, u"T20"_s)}},
         LauncherKeys::kLogNoProduct},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This bundle takes the place of the fixture's for one pass of the loop. In the second
        // case it has a product but no application for it, which must end the same way as having
        // no table.
        const LauncherBundle bundle(c.table, 1);
        // The reset comes before the launch, so that no product index from an earlier pass can be
        // mistaken for one stored by this launch.
        Platform::UserDefaults::resetStandardUserDefaults();
        // The capture starts before the launch because the messages are written while the
        // controller wakes up.
        Platform::LogCapture log;
        const auto controller = launch();
        EXPECT_TRUE(log.contains(c.logged)) << log.lines().join(u'\n').toStdString();
        EXPECT_EQ(controller->productPopup()->count(), 1) << "the window description's item";
        EXPECT_FALSE(defaults().isStored(LauncherKeys::kSelectedProductIndex));
        EXPECT_FALSE(controller->nextButton()->isEnabled());
        EXPECT_EQ(controller->selectedProductCode(), std::nullopt);
    }
}

TEST_F(FernSpindleControllerTest, ConfirmedDropsReverseTheEarlierOrderAndCancelChangesNothing)
{
    const auto controller = launch();
    PrintOrderWinController& order = PrintOrderWinController::sharedInstance();
    controller->droppedFiles({document(u"A.pdf"_s), document(u"B.pdf"_s)});
    EXPECT_TRUE(order.window()->isVisible());
    EXPECT_FALSE(order.window()->isModal()) << "the main window stays usable";
    order.clickedOK();
    EXPECT_EQ(names(controller->filePathList()), (QStringList{u"B.pdf"_s, u"A.pdf"_s}));
    controller->droppedFiles({document(u"C.pdf"_s)});
    // A confirmed list is the earlier one with the new drop added at its end, then turned round:
    // B, A plus C becomes C, A, B.
    order.clickedOK();
    EXPECT_EQ(names(controller->filePathList()), (QStringList{u"C.pdf"_s, u"A.pdf"_s, u"B.pdf"_s}));
    // The drop holds a file and a folder, and Cancel discards both. The window's own list stays at
    // C, A, B too, which the last drop below depends on.
    controller->droppedFiles({document(u"D.pdf"_s), m_documents.path()});
    order.clickedCancel();
    EXPECT_EQ(names(controller->filePathList()), (QStringList{u"C.pdf"_s, u"A.pdf"_s, u"B.pdf"_s}));

    // Choose Files appends without the window; a later confirmed drop lists only what the
    // window held.
    Platform::Panels::setOpenResponder([&](const Platform::OpenPanelRequest& request) {
        // The responder answers in place of the user, and these checks run while chooseFiles is
        // asking for its panel.
        EXPECT_TRUE(request.allowsMultipleSelection);
        EXPECT_TRUE(request.directory.endsWith(u"/Pictures"_s));
        return std::optional<QStringList>(QStringList{document(u"E.pdf"_s)});
    });
    controller->chooseFiles();
    EXPECT_FALSE(order.window()->isVisible());
    EXPECT_EQ(names(controller->filePathList()), (QStringList{u"C.pdf"_s, u"A.pdf"_s, u"B.pdf"_s, u"E.pdf"_s}));
    // The window never held E, which came through the panel, so its list is still C, A, B. With F
    // added and the order turned round, the result is F, B, A, C, and E is gone.
    controller->droppedFiles({document(u"F.pdf"_s)});
    order.clickedOK();
    EXPECT_EQ(names(controller->filePathList()), (QStringList{u"F.pdf"_s, u"B.pdf"_s, u"A.pdf"_s, u"C.pdf"_s}));
}

TEST_F(FernSpindleControllerTest, OpenFromTheEndpointIsAnsweredFirstAndShowsThePrintOrder)
{
    const auto controller = launch();
    const QString a = document(u"A.pdf"_s);
    EXPECT_EQ(controller->handleScriptCommand(Platform::ScriptCommand::open({a})).status,
              Platform::ScriptCommandKeys::kStatusAccepted);
    // The reply has been given but the file has not been handled yet, so there is no list at this
    // point. The work follows from the event loop, which the wait below keeps running.
    EXPECT_FALSE(PrintOrderWinController::sharedInstance().editedFilePathArray());
    ASSERT_TRUE(
        QTest::qWaitFor([] { return PrintOrderWinController::sharedInstance().editedFilePathArray().has_value(); }));
    EXPECT_EQ(PrintOrderWinController::sharedInstance().editedFilePathArray(), QStringList{a});
    // A drop without paths has nothing to show and is refused at once.
    EXPECT_EQ(controller->handleScriptCommand(Platform::ScriptCommand::dropFiles({})).status,
              Platform::ScriptCommandKeys::kStatusRefused);
}

TEST_F(FernSpindleControllerTest, AFailingScriptLeavesTheLauncherOpenWithTheStoredRowWritten)
{
    // Stored before the launch, so it wins over the bundle's row 1 and T10 is the selected
    // product.
    defaults().setObject(0, LauncherKeys::kSelectedProductIndex);
    const QString server = u"10.0.0.5:8080\thttp\t"_s;
    AppPreference::sharedInstance().saveDestinationInfoList(
        {*DestinationInfo::destinationInfoWithString(server + u"first\t3\t1\tFirst"_s),
         *DestinationInfo::destinationInfoWithString(server + u"second\t3\t1\tSecond"_s)},
        PreferenceKeys::kDestinationsHttp + u"00001"_s);
    // Row 1 is the second record of the list saved above. With a row stored, Next is enabled from
    // the start.
    defaults().setObject(1, PreferenceKeys::kDestinationsHttpIndex + u"00001"_s);
    // The clock fixes the name of the list file: fourteen digits from year to second, then a 9 for
    // the tenths of 950 milliseconds, cut and not rounded.
    Platform::ManualClock clock(QDateTime(QDate(2026, 4, 5), QTime(6, 7, 8, 950), Qt::LocalTime));
    Platform::Clock::setShared(&clock);
    const QString listFile = u"/var/tmp/__QORA_PRINTER_LIST__202604050607089"_s;
    // A file left by an earlier run would satisfy the checks below, so it is removed before Next
    // can write a new one.
    QFile::remove(listFile);

    const auto controller = launch();
    ASSERT_TRUE(controller->nextButton()->isEnabled());
    // The popup's choice is not what Next hands over.
    controller->printerPopup()->setCurrentIndex(0);
    Platform::LogCapture log;
    controller->clickedNextButton();
    EXPECT_EQ(m_terminated, 0);
    EXPECT_TRUE(log.contains(u"Error: "_s)) << log.lines().join(u'\n').toStdString();
    // The path in the message shows that the script was looked for in the application of the
    // selected product, T10.
    EXPECT_TRUE(log.contains(u"pathForResource: "_s + m_bundle.applicationPath(u"T10"_s)));
    EXPECT_TRUE(controller->nextButton()->isEnabled()) << "the user may press it again";
    QFile file(listFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds the text form of the one stored record, with no line end after it and nothing
    // of the other printer.
    EXPECT_EQ(file.readAll(), "10.0.0.5:8080\thttp\tsecond\t3\t1\tSecond");
    file.close();
    QFile::remove(listFile);
    // The clock is a local object, so the shared pointer is cleared before it goes out of scope.
    Platform::Clock::setShared(nullptr);
}

TEST_F(FernSpindleControllerTest, TheChoosersOkSetsNextAndRefillsThePrinterPopupWithTheProductsList)
{
    defaults().setObject(0, LauncherKeys::kSelectedProductIndex);
    const QString server = u"10.0.0.5:8080\thttp\t"_s;
    AppPreference::sharedInstance().saveDestinationInfoList(
        {*DestinationInfo::destinationInfoWithString(server + u"first\t3\t1\tFirst"_s),
         *DestinationInfo::destinationInfoWithString(server + u"second\t3\t1\tSecond"_s)},
        PreferenceKeys::kDestinationsHttp + u"00001"_s);
    const auto controller = launch();
    controller->window()->show();
    // The list has two printers but no row was chosen for the product, so the launch stored -1 and
    // Next is off.
    ASSERT_FALSE(controller->nextButton()->isEnabled());
    controller->optionWinController().clickedDistinationSetting();
    ChooserSheetConroller& chooser = ChooserSheetConroller::sharedInstance();
    ASSERT_TRUE(chooser.window()->isVisible());
    auto* list = chooser.window()->findChild<QAbstractItemView*>(u"_dstListView"_s);
    ASSERT_NE(list, nullptr);
    // The second printer is picked through the selection model, as a click on its row would do.
    // ClearAndSelect drops any row the chooser had selected when it opened.
    list->selectionModel()->select(list->model()->index(1, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // OK has three effects, checked in turn: the row is stored under the product's key, Next is
    // enabled, and the printer popup is filled from the product's list.
    chooser.sheetOK();
    EXPECT_EQ(defaults().integerForKey(PreferenceKeys::kDestinationsHttpIndex + u"00001"_s), 1);
    EXPECT_TRUE(controller->nextButton()->isEnabled());
    QComboBox* printers = controller->printerPopup();
    ASSERT_EQ(printers->count(), 2);
    EXPECT_EQ(printers->itemText(0), u"First"_s);
    EXPECT_EQ(printers->itemText(1), u"Second"_s);
    // The earlier title was the window description's, so the first item became current.
    ASSERT_TRUE(AppPreference::sharedInstance().getDestinationInfo());
    // The shared destination follows the popup's current item, while the stored row follows the
    // chooser. Here they differ: the popup is at "first" and the stored row is 1, "second".
    EXPECT_EQ(AppPreference::sharedInstance().getDestinationInfo()->nbpObject(), u"first"_s);
}

TEST_F(FernSpindleControllerTest, WithoutAProductCodeTheChooserDoesNotOpen)
{
    // The entry has no matchPrefix, and the prefix is what serves as the product code. Its
    // application is added below, so the product itself is found and the code is all that is
    // missing.
    const LauncherBundle bundle(
        PlistDict{{u"3:1"_s, PlistDict{{u"iotName"_s, u"No code"_s}, {u"matchProduct"_s, u"T10"_s}}}});
    ASSERT_TRUE(bundle.addApplication(u"T10"_s));
    Platform::LogCapture log;
    const auto controller = launch();
    EXPECT_TRUE(log.contains(LauncherKeys::kLogNoProductCode));
    EXPECT_FALSE(controller->nextButton()->isEnabled());
    // The printer list and the chosen row are stored under keys that end in the product code, so
    // without one the chooser would have nothing to show or save.
    controller->optionWinController().clickedDistinationSetting();
    EXPECT_FALSE(ChooserSheetConroller::sharedInstance().window()->isVisible());
}

TEST_F(FernSpindleControllerTest, ClosingTheMainWindowQuitsWithThePrintOrderWindow)
{
    const auto controller = launch();
    controller->window()->show();
    controller->droppedFiles({document(u"A.pdf"_s)});
    ASSERT_TRUE(PrintOrderWinController::sharedInstance().window()->isVisible());
    // Ends the launcher through the window's own cancel action and not through the quit callback,
    // so the count below shows that closing leads to exactly one request to quit.
    controller->cancelButton();
    EXPECT_EQ(m_terminated, 1);
    // The window's frame is saved on closing, under the autosave name "MainWindow".
    EXPECT_EQ(defaults().frameForAutosaveName(u"MainWindow"_s), controller->window()->geometry());
    // The print-order window is shared and not modal, so it is still open when the main window
    // closes and has to be hidden along with it.
    EXPECT_FALSE(PrintOrderWinController::sharedInstance().window()->isVisible());
}

} // namespace
