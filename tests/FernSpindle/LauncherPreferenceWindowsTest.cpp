// The preferences and add-destination windows as the launcher builds them.
#include "FernLoft/Windows/AddDestinationBrowserModel.h"
#include "FernLoft/Windows/AddDestinationController.h"
#include "FernLoft/Windows/PreferenceWinController.h"
#include "LauncherDestinationTest.h"
#include "LogCapture.h"
#include "PrintTo.h"
#include "tests/FernLoft/Windows/FakeServiceBrowser.h"

#include <QCheckBox>
#include <QMainWindow>
#include <QTabWidget>

using namespace Qt::StringLiterals;
using Platform::PlistDict;

namespace {

// The type 3 and the subtype together form the key of the product table, so subtype 1 leads to
// "3:1". The host is made from the name, which lets a test foretell the whole cell text.
DestinationInfo listed(const QString& name, const QString& object, int iotSubType)
{
    DestinationInfo destination;
    destination.setNbpType(u"http"_s);
    destination.setHttpDestinationName(name);
    destination.setNbpZone(u"host-"_s + name);
    destination.setNbpObject(object);
    destination.setIotType(3);
    destination.setIotSubType(iotSubType);
    return destination;
}

class LauncherPreferenceWindowsTest : public LauncherDestinationTest {
protected:
    void SetUp() override
    {
        // Has to come first: it makes the temporary bundle the main one and clears the user
        // defaults, and the product table and the lists below are written into these.
        LauncherDestinationTest::SetUp();
        installFakeServiceBrowsers(m_browsers);
        const auto product = [](const QString& name, const QString& prefix) {
            return PlistDict{{u"iotName"_s, name}, {u"matchPrefix"_s, prefix}};
        };
        // The table links a type to a product name and a code: 3:1 is Tern with 00001, and 3:2 is
        // Heron with 00002.
        ASSERT_TRUE(Platform::PropertyList::writeFile(
            Platform::Bundle::mainBundle().resourcePath() + u"/iotTypes.plist"_s,
            PlistDict{{u"3:1"_s, product(u"Tern"_s, u"00001"_s)}, {u"3:2"_s, product(u"Heron"_s, u"00002"_s)}}));
        // Each product has a list of its own, stored under a key that ends in its code. 00001 gets
        // one entry and 00002 gets two, while 00003 has no list at all.
        AppPreference::sharedInstance().saveDestinationInfoList({listed(u"Office"_s, u"00001Office"_s, 1)},
                                                                u"destinations_http00001"_s);
        AppPreference::sharedInstance().saveDestinationInfoList(
            {listed(u"Lab"_s, u"00002Lab"_s, 2), listed(u"Hall"_s, u"00002Hall"_s, 2)}, u"destinations_http00002"_s);
    }

    static PreferenceWinController& preferences() { return PreferenceWinController::sharedInstance(); }
    static AddDestinationController& adding() { return AddDestinationController::sharedInstance(); }
    // Reads the first column of the table in the preferences window, top to bottom, so it shows
    // what the user would see and not what is stored.
    static QStringList nameCells()
    {
        QStringList cells;
        const QAbstractItemModel* model =
            preferences().window()->findChild<QTableView*>(u"_destinationTableView"_s)->model();
        for (int row = 0; row < model->rowCount(); ++row)
            cells << model->index(row, 0).data().toString();
        return cells;
    }
    // Gives null when the window has no child of that type and name.
    template <typename T> static T* inAddWindow(const QString& name) { return adding().window()->findChild<T*>(name); }
    // Adds the destination "Floor" at the simulator through the add window's HTTP tab; false when
    // its request did not end.
    bool addFloorBySimulator()
    {
        // Both calls are made for their effect, which is to have the windows built before the
        // fields are looked up; their results aren't needed.
        preferences().window();
        adding().window();
        adding()._selectTab(u"AddDestinationByHttp"_s);
        inAddWindow<QLineEdit>(u"_destinationName"_s)->setText(u"Floor"_s);
        inAddWindow<QLineEdit>(u"_serverAddress"_s)->setText(m_sim.hostPort());
        inAddWindow<QPushButton>(u"_addButton"_s)->click();
        // The click only starts the request. The event loop must run for the reply to be handled,
        // and the wait gives up after 15 seconds.
        return QTest::qWaitFor([] { return !adding().isRequesting(); }, 15'000);
    }

    FakeServiceBrowsers m_browsers;
};

TEST_F(LauncherPreferenceWindowsTest, TheSelectedProductsListIsShownWithItsProductNames)
{
    // Set before the preferences window is first asked for, so the window starts out with this
    // product's list.
    m_code = u"00002"_s;
    // A cell holds the name and the host, then the product name on a second line. Subtype 2 leads
    // to 3:2 and so to Heron, and the rows keep the stored order.
    EXPECT_EQ(nameCells(), (QStringList{u"Lab (host-Lab)\nHeron"_s, u"Hall (host-Hall)\nHeron"_s}));
}

TEST_F(LauncherPreferenceWindowsTest, WithoutAListForTheProductNothingIsKept)
{
    struct Case {
        const char* name;
        std::optional<QString> code;
    };
    const Case cases[] = {{"product without a list", u"00003"_s}, {"no product", std::nullopt}};
    for (const Case& c : cases) {
        // The controllers are shared and would keep what they took up for the previous case.
        // Dropping them makes the next call build new ones for the new code, and the fake browsers
        // have to be installed again afterwards.
        Platform::SharedInstances::dropAll();
        installFakeServiceBrowsers(m_browsers);
        m_code = c.code;
        preferences().window();
        preferences().addDestinationInfo(listed(u"New"_s, u"00001New"_s, 1));
        // The list is absent, not merely empty: adding an entry doesn't create one for a product
        // that has none.
        EXPECT_FALSE(preferences().destinations().has_value()) << c.name;
        EXPECT_TRUE(nameCells().isEmpty()) << c.name;
    }
}

TEST_F(LauncherPreferenceWindowsTest, EditDeleteAndClosingOnlyLog)
{
    const Platform::LogCapture log;
    preferences().showWindow();
    // A row is selected so that both buttons have an entry they could act on; without one, an
    // unchanged list would prove little.
    preferences().window()->findChild<QTableView*>(u"_destinationTableView"_s)->selectRow(0);
    preferences().window()->findChild<QPushButton*>(u"_deleteButton"_s)->click();
    preferences().window()->findChild<QPushButton*>(u"_editButton"_s)->click();
    preferences().window()->close();
    EXPECT_EQ(nameCells(), QStringList{u"Office (host-Office)\nTern"_s});
    // Checked beside the cells because the window and the stored list could differ; neither has
    // lost the entry.
    EXPECT_EQ(AppPreference::sharedInstance().destinationInfoListForKey(u"destinations_http00001"_s)->size(), 1);
    for (const QString& line : {u"deleteDestination"_s, u"editDestination"_s, u"close preference window"_s})
        EXPECT_TRUE(log.lines().contains(line)) << line.toStdString();
}

TEST_F(LauncherPreferenceWindowsTest, TheAddWindowHasNoProxyOrLoginAndAddIsEnabledAfterSetUp)
{
    adding().window();
    EXPECT_TRUE(inAddWindow<QPushButton>(u"_addButton"_s)->isEnabled());
    for (const char* name :
         {"_isUseProxy", "_proxyHost", "_proxyPort", "_isUseAuthentication", "_userName", "_password"}) {
        const QWidget* control = inAddWindow<QWidget>(QString::fromLatin1(name));
        // Stops here if a control doesn't exist, since the next line uses the pointer. The
        // controls must be present and hidden, not left out.
        ASSERT_NE(control, nullptr) << name;
        EXPECT_TRUE(control->isHidden()) << name;
    }
    EXPECT_EQ(AddDestinationController::runningWorkers(), 0) << "no AppleTalk gathering";
    // The whole record of calls is compared, so the browser has been asked for its domains and for
    // nothing else.
    EXPECT_EQ(m_browsers.last()->calls, QStringList{u"domains"_s});
}

TEST_F(LauncherPreferenceWindowsTest, TheBrowsersTypeColumnNamesTheProductOfAnAppleTalkPrinter)
{
    DestinationInfo pap = listed(QString(), u"Attic"_s, 1);
    // Any type other than "http" stands here for an AppleTalk printer, whose cell shows the
    // product found under 3:1. An HTTP destination with the same type numbers shows its own name
    // instead.
    pap.setNbpType(u"VOSKELAR KEVO FernHarbour"_s);
    EXPECT_EQ(AddDestinationBrowserModel::cellText(pap, u"type"_s), u"Tern"_s);
    EXPECT_EQ(AddDestinationBrowserModel::cellText(listed(u"Office"_s, u"00001Office"_s, 1), u"type"_s), u"Office"_s);
}

TEST_F(LauncherPreferenceWindowsTest, AFoundPrinterKeepsItsWholeNameAndItsProductsType)
{
    // 00001 is accepted and stands in the table as 3:1, while OTH01 is not accepted. Only the
    // first printer is added, though both are logged.
    m_sim.setScenario(u"printers"_s, u"00001PrinterA,OTH01Other"_s);
    const Platform::LogCapture log;
    ASSERT_TRUE(addFloorBySimulator());
    EXPECT_TRUE(m_alerts.isEmpty()) << m_alerts.join(u'\n').toStdString();
    // Office from the set-up and the new Floor, which goes to the end of the list.
    ASSERT_EQ(preferences().destinations()->size(), 2);
    const DestinationInfo added = preferences().destinations()->last();
    // The code stays in front of the name here, unlike in the HTTP editor, which splits it off
    // into the product field.
    EXPECT_EQ(added.nbpObject(), u"00001PrinterA"_s);
    EXPECT_EQ(added.httpDestinationName(), u"Floor"_s);
    EXPECT_EQ(added.nbpZone(), m_sim.hostPort());
    // Type and subtype come from the table key whose code begins the printer's name: 00001 leads
    // to 3:1, hence 3 and 1.
    EXPECT_EQ(added.iotType(), 3);
    EXPECT_EQ(added.iotSubType(), 1);
    EXPECT_FALSE(added.isUseProxy());
    EXPECT_TRUE(log.lines().contains(u"printer_0: \"00001PrinterA\""_s)) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(log.lines().contains(u"printer_1: \"OTH01Other\""_s));
}

TEST_F(LauncherPreferenceWindowsTest, AReplyWithoutAPrinterListWarnsOfTheBrokenTransfer)
{
    m_sim.setScenario(u"status"_s, u"500"_s);
    ASSERT_TRUE(addFloorBySimulator());
    EXPECT_EQ(m_alerts, QStringList{text("msgNetworkHasBeenDisconnectedDuringTransfer")});
    // The fields can be used again once the request has failed, so another try needs no new
    // window.
    EXPECT_TRUE(inAddWindow<QLineEdit>(u"_destinationName"_s)->isEnabled());
}

} // namespace
