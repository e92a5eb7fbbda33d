/*
 * Drives the one shared preference controller through its real widgets, which are looked up by
 * object name in its window. The tests store destinations or a unit first and touch the window
 * afterwards, because the first window() call loads the destination list from the stored values.
 * Results are then read back from the table model, the combo box, the toolbar and the stored
 * defaults. Fake service browsers stand in for network browsing, and the default locale is put
 * back after each test.
 */
#include "FernLoft/Windows/PreferenceWinController.h"

#include "Common/MeasurementUnitConverter.h"
#include "DestinationWindowsTestSupport.h"
#include "FakeServiceBrowser.h"
#include "PrintTo.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLocale>
#include <QMainWindow>
#include <QTabWidget>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

DestinationInfo httpDestination(const QString& name, const QString& address)
{
    DestinationInfo destination;
    destination.setNbpType(u"http"_s);
    destination.setHttpDestinationName(name);
    destination.setNbpZone(address);
    destination.setNbpObject(u"SMP01"_s + name);
    return destination;
}

class PreferenceWinControllerTest : public DestinationWindowTest {
protected:
    void SetUp() override
    {
        DestinationWindowTest::SetUp();
        installFakeServiceBrowsers(m_browsers);
    }
    void TearDown() override
    {
        // The default locale is process-wide, so a locale set by the unit popup test would
        // otherwise leak into later tests.
        QLocale::setDefault(m_savedLocale);
        DestinationWindowTest::TearDown();
    }

    static PreferenceWinController& controller() { return PreferenceWinController::sharedInstance(); }
    // Goes through window(), so the first lookup in a test also loads the window. Anything that
    // must be stored beforehand has to be set before the first find(). A missing widget is
    // recorded as a failure under its name, but null is still returned.
    template <typename T> static T* find(const char* name)
    {
        T* widget = controller().window()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static QTableView* table() { return find<QTableView>("_destinationTableView"); }
    static QStringList nameCells()
    {
        QStringList cells;
        const QAbstractItemModel* model = table()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            cells << model->index(row, 0).data().toString();
        return cells;
    }
    // Joins label and data of each entry in popup order, as in "cm=Centimeters", so one comparison
    // covers the text, the stored value and the sorting.
    static QStringList popupItems()
    {
        QStringList items;
        const auto* popup = find<QComboBox>("_unitPopup");
        for (int index = 0; index < popup->count(); ++index)
            items << popup->itemText(index) + u'=' + popup->itemData(index).toString();
        return items;
    }

    FakeServiceBrowsers m_browsers;
    // Default construction copies the default locale of that moment. As a member it is filled
    // before SetUp() and the test body run, so it holds the value from before any change.
    const QLocale m_savedLocale;
};

TEST_F(PreferenceWinControllerTest, ListsTheStoredAppleTalkThenPrintServerDestinations)
{
    // The print-server list is saved first, yet the table must show the AppleTalk entry on top:
    // the order comes from the controller and not from the order of saving.
    AppPreference::sharedInstance().saveDestinationInfoList(
        {httpDestination(u"Office"_s, u"10.0.0.5"_s), httpDestination(u"Lab"_s, u"lab:8080"_s)},
        u"destinations_http"_s);
    // No HTTP name is set here, so the name cell starts with an empty name and reads " (Zone1)".
    // The object "Hall" is still kept in the list and is checked there.
    DestinationInfo pap;
    pap.setNbpObject(u"Hall"_s);
    pap.setNbpZone(u"Zone1"_s);
    pap.setNbpType(u"VOSKELAR KEVO FernHarbour"_s);
    AppPreference::sharedInstance().saveDestinationInfoList({pap}, u"destinations_pap"_s);

    EXPECT_FALSE(controller().destinations().has_value()) << "no list before the window is loaded";
    controller().window();
    ASSERT_TRUE(controller().destinations().has_value());
    // Every destination of the printing application is a print-server one.
    EXPECT_EQ(nameCells(), (QStringList{u" (Zone1)"_s, u"Office (10.0.0.5)"_s, u"Lab (lab:8080)"_s}));
    EXPECT_EQ(controller().destinations()->first().nbpObject(), u"Hall"_s);
    const QAbstractItemModel* model = table()->model();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), text("Printer Name"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), text("Protocol"));
    EXPECT_FALSE(model->index(1, 1).data().isValid()) << "the protocol column shows nothing";
    EXPECT_FALSE(model->index(1, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(controller().window()->windowTitle(), text("Preferences"));
    EXPECT_EQ(find<QPushButton>("_editButton")->text(), text("Edit"));
}

TEST_F(PreferenceWinControllerTest, RowsAreTwiceTheUsualHeightWithAWrappingNameCell)
{
    // An untouched table supplies the usual row height of the current style, so no pixel value is
    // fixed here. If it reports 30, the controller's table must report 60.
    QTableView plain;
    EXPECT_EQ(table()->verticalHeader()->defaultSectionSize(), 2 * plain.verticalHeader()->defaultSectionSize());
    EXPECT_NE(table()->itemDelegateForColumn(0), table()->itemDelegate());
}

TEST_F(PreferenceWinControllerTest, AnAddedDestinationShowsAtTheEndAndCountsForTheSameNameCheck)
{
    AppPreference::sharedInstance().saveDestinationInfoList({httpDestination(u"Office"_s, u"a"_s)},
                                                            u"destinations_http"_s);
    // Before the window is loaded there is no list to append to, so this entry vanishes. It must
    // not turn up in the table later, nor count as an existing name.
    controller().addDestinationInfo(httpDestination(u"Early"_s, u"b"_s));
    EXPECT_FALSE(controller().destinations().has_value()) << "dropped before the list exists";

    controller().window();
    controller().addDestinationInfo(httpDestination(u"Lab"_s, u"lab"_s));
    EXPECT_EQ(nameCells(), (QStringList{u"Office (a)"_s, u"Lab (lab)"_s}));
    struct Case {
        QString name;
        bool exists;
    };
    // The comparison is exact and case-sensitive: "Office" matches and "office" does not. "Lab"
    // was only added in memory and still counts, while a null name matches nothing.
    const Case cases[] = {
        {u"Office"_s, true}, {u"Lab"_s, true}, {u"office"_s, false}, {u"Early"_s, false}, {QString(), false}};
    for (const Case& c : cases)
        EXPECT_EQ(controller().isSameNameExists(c.name), c.exists) << c.name.toStdString();
    // The table shows two rows by now, but the stored list still holds the single entry saved at
    // the start.
    EXPECT_EQ(AppPreference::sharedInstance().destinationInfoListForKey(u"destinations_http"_s)->size(), 1)
        << "the list is not stored";
}

TEST_F(PreferenceWinControllerTest, EditAndDeleteLeaveTheListAsItIs)
{
    AppPreference::sharedInstance().saveDestinationInfoList({httpDestination(u"Office"_s, u"a"_s)},
                                                            u"destinations_http"_s);
    controller().window();
    // A row is selected first, so that both buttons have a destination they could act on.
    table()->selectRow(0);
    find<QPushButton>("_deleteButton")->click();
    find<QPushButton>("_editButton")->click();
    EXPECT_EQ(nameCells(), QStringList{u"Office (a)"_s});
    EXPECT_TRUE(m_alerts.isEmpty());
}

TEST_F(PreferenceWinControllerTest, TheToolbarChoosesThePage)
{
    const auto* tabs = find<QTabWidget>("_tabView");
    auto* toolbar = find<QToolBar>("ToolbarForTabView");
    QStringList items;
    for (const QAction* item : toolbar->actions())
        items << item->objectName() + u'=' + item->text();
    // Each action carries the object name of the page it opens, which is how the toolbar entries
    // and the tab pages are matched below.
    EXPECT_EQ(items, (QStringList{u"PreferencesDistination="_s + text("Recipient Settings..."),
                                  u"PreferencesUnit="_s + text("Unit systems")}));
    EXPECT_EQ(tabs->currentWidget()->objectName(), u"PreferencesDistination"_s);
    EXPECT_TRUE(toolbar->actions().at(0)->isChecked());
    toolbar->actions().at(1)->trigger();
    EXPECT_EQ(tabs->currentWidget()->objectName(), u"PreferencesUnit"_s);
    EXPECT_FALSE(toolbar->actions().at(0)->isChecked());
}

TEST_F(PreferenceWinControllerTest, TheUnitPopupListsSystemSettingsFirstAndSelectsTheChosenUnit)
{
    struct Case {
        const char* name;
        QString stored; // null: the registered "system"
        QLocale locale;
        QString selected;
    };
    // With "system" in force the popup selects the concrete unit of the locale and not the
    // "system" entry: Germany gives Centimeters, the United States give Inches. A chosen unit wins
    // over the locale, so Points stays selected under the United States locale.
    const Case cases[] = {
        {"system, metric", QString(), QLocale(QLocale::German, QLocale::Germany), u"Centimeters"_s},
        {"system, imperial", QString(), QLocale(QLocale::English, QLocale::UnitedStates), u"Inches"_s},
        {"a unit chosen", u"Points"_s, QLocale(QLocale::English, QLocale::UnitedStates), u"Points"_s},
    };
    for (const Case& c : cases) {
        // Every case needs a freshly built window, so the shared instances go first and the fakes
        // are installed again. Locale and stored unit must both be set before popupItems(), which
        // loads the new window.
        Platform::SharedInstances::dropAll();
        installFakeServiceBrowsers(m_browsers);
        QLocale::setDefault(c.locale);
        Platform::UserDefaults::standardUserDefaults().setObject(
            c.stored.isNull() ? Platform::PlistValue() : Platform::PlistValue(c.stored), u"MeasurementUnit"_s);
        EXPECT_EQ(popupItems(), (QStringList{text("System Settings") + u"=system"_s, u"cm=Centimeters"_s,
                                             u"in=Inches"_s, u"mm=Milimeters"_s, u"pt=Points"_s}))
            << c.name;
        EXPECT_EQ(find<QComboBox>("_unitPopup")->currentData().toString(), c.selected) << c.name;
    }
}

TEST_F(PreferenceWinControllerTest, AChosenUnitIsStored)
{
    auto* popup = find<QComboBox>("_unitPopup");
    for (const QString& unit : {u"Inches"_s, u"system"_s, u"Milimeters"_s}) {
        // Setting the index from code does not emit the combo box's activated() signal, so
        // changeUnit() is called directly.
        popup->setCurrentIndex(popup->findData(unit));
        controller().changeUnit();
        EXPECT_EQ(Platform::UserDefaults::standardUserDefaults().stringForKey(u"MeasurementUnit"_s), unit);
        // "system" is also the registered default, so equal strings alone would not prove that
        // anything was written. This check tells a stored value from a registered one.
        EXPECT_TRUE(Platform::UserDefaults::standardUserDefaults().isStored(u"MeasurementUnit"_s));
    }
}

TEST_F(PreferenceWinControllerTest, WithoutAConverterThePopupHoldsOnlySystemSettingsAndStoresNothing)
{
    // A number takes the place of the unit name. Since there is no converter, changeUnit() must
    // leave it untouched, so the value read back is still the number 7 and not "system".
    Platform::UserDefaults::standardUserDefaults().setObject(7, u"MeasurementUnit"_s);
    ASSERT_EQ(MeasurementUnitConverter::sharedConverter(), nullptr);
    EXPECT_EQ(popupItems(), QStringList{text("System Settings") + u"=system"_s});
    controller().changeUnit();
    EXPECT_EQ(Platform::UserDefaults::standardUserDefaults().objectForKey(u"MeasurementUnit"_s),
              Platform::PlistValue(7));
}

TEST_F(PreferenceWinControllerTest, AddOpensTheAddDestinationWindow)
{
    controller().showWindow();
    find<QPushButton>("_addButton")->click();
    EXPECT_TRUE(AddDestinationController::sharedInstance().window()->isVisible());
    // One browser in total has been made once both windows are open.
    EXPECT_EQ(m_browsers.made(), 1);
}

} // namespace
