// The Sample's tray and finisher popups filled from the simulator's feeder, stacker and device
// rows when the panes are shown.
#include "FernQuill/Windows/PanePlugInMgr.h"

#include "LogCapture.h"
#include "OptionControls/OrvalPluginQORAUI.h"
#include "OptionControls/QORAMgr.h"
#include "PanePlugInMgrTest.h"
#include "PrintTo.h"

#include <QCoreApplication>
#include <QSignalBlocker>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Fixture that points the host at a simulated print server and reads the six device popups the way
// a user would see them. A test sets the server's rows with soapData(), takes a host from
// shownHost(), calls willShowAllBundle() to start the queries, and then waits on seen(), offered()
// or values() until the rows have reached the popups.
class PaneDeviceListsTest : public PanePlugInMgrTest {
protected:
    // The simulator has to be running before its address is taken, and the address has to be in
    // the shared preferences before a host starts a query. It travels in the destination's NBP
    // zone.
    void SetUp() override
    {
        PanePlugInMgrTest::SetUp();
        ASSERT_TRUE(m_sim.start()) << m_sim.errorString().toStdString();
        WebServiceClient::setTimeouts(5.0, 10.0);
        DestinationInfo destination;
        destination.setNbpZone(m_sim.host());
        AppPreference::sharedInstance().setDestinationInfo(destination);
    }
    // The host goes first, while the preferences and the simulator it works with still exist. The
    // timeouts are set through a static call and would outlast this test, so they are put back to
    // 30 and 120.
    void TearDown() override
    {
        host.reset();
        Platform::SharedInstance<AppPreference>::drop();
        WebServiceClient::setTimeouts(30.0, 120.0);
        PanePlugInMgrTest::TearDown();
    }

    // Loads the Sample's panes and shows the two that hold the tray and finisher popups.
    PanePlugInMgr& shownHost()
    {
        PanePlugInMgr& mgr = loadedHost();
        for (const QString& pane : {u"Page"_s, u"Generic+Finishing"_s}) {
            QWidget* view = mgr.panelViewOfBundleName(pane);
            // A fatal assertion cannot be used in a function that returns a value, so a missing
            // pane is recorded as a failure and then stepped over by the null check.
            EXPECT_NE(view, nullptr) << pane.toStdString();
            if (view)
                view->window()->show();
        }
        return mgr;
    }
    // Searches both panes for the control whose main keyword matches. The callers use the result
    // unchecked, so a keyword passed here must belong to one of these two panes.
    OrvalPluginQORAUI* control(const QString& keyword) const
    {
        for (const QString& pane : {u"Page"_s, u"Generic+Finishing"_s}) {
            for (OrvalPluginQORAUI* found : host->panelViewOfBundleName(pane)->findChildren<OrvalPluginQORAUI*>()) {
                if (found->mainKeyword() == keyword)
                    return found;
            }
        }
        ADD_FAILURE() << "no control " << keyword.toStdString();
        return nullptr;
    }
    // The values the control's popup offers.
    QStringList offered(const QString& keyword) const
    {
        // Reads the choices by selecting each item in turn and asking the control for its value.
        // Signals are blocked so that this stepping does not pass for a choice by the user.
        OrvalPluginQORAUI* view = control(keyword);
        QComboBox* popup = view->popupButtonWidget();
        const QSignalBlocker blocker(popup);
        const int selected = popup->currentIndex();
        QStringList values;
        for (int i = 0; i < popup->count(); ++i) {
            popup->setCurrentIndex(i);
            values << view->getStringValue();
        }
        // Puts the selection back and reads once more, so that the value the control was last
        // asked for is the restored one and not the last item of the loop.
        popup->setCurrentIndex(selected);
        view->getStringValue();
        return values;
    }
    // What the popups offer and show, a hidden popup standing as "hidden".
    QMap<QString, QStringList> seen() const
    {
        // isHidden() tells whether the control itself was hidden, whatever the state of its
        // parents, so a control in a window that is not on screen does not count as hidden.
        QMap<QString, QStringList> popups;
        for (const QString& keyword : kPopups)
            popups.insert(keyword, control(keyword)->isHidden() ? QStringList{u"hidden"_s} : offered(keyword));
        return popups;
    }
    // The current value of each of the six popups. Unlike seen(), it asks hidden popups too, since
    // a hidden option still has a value.
    QMap<QString, QString> values() const
    {
        QMap<QString, QString> shown;
        for (const QString& keyword : kPopups)
            shown.insert(keyword, control(keyword)->getStringValue());
        return shown;
    }
    // Builds the server's replies to the three device queries. Feeders {2, 3} become two rows,
    // [["Number","2"]] and [["Number","3"]], and stackers do the same under "Type". devicePairs is
    // pasted in as it stands, so it must already be comma-separated JSON pairs; an empty string
    // gives a device without capabilities.
    static QByteArray soapData(const QStringList& feeders, const QStringList& stackers, const QString& devicePairs)
    {
        const auto rows = [](const QStringList& identifiers, const char* key) {
            QStringList items;
            for (const QString& identifier : identifiers)
                items << u"{\"dict\":[[\"%1\",\"%2\"]]}"_s.arg(QLatin1StringView(key), identifier);
            return items.join(u',');
        };
        return uR"({"getFeederInfoList": [["status","OK"],["ary",{"list":[%1]}]],
                    "getStackerInfoList": [["status","OK"],["ary",{"list":[%2]}]],
                    "getPrePostDeviceList": [["status","OK"],["dict",{"dict":[%3]}]]})"_s
            .arg(rows(feeders, "Number"), rows(stackers, "Type"), devicePairs)
            .toUtf8();
    }

    // seen() and values() return one entry for each of these, and the tests compare whole maps, so
    // an expected map has to name all six.
    inline static const QStringList kPopups{u"VKInputSlot"_s, u"OutputBin"_s, u"Staple"_s,
                                            u"Punch"_s,       u"Fold"_s,      u"CreaseMode"_s};
    // An upper limit only: qWaitFor returns as soon as its condition holds, so the full ten
    // seconds are spent only when a test fails.
    static constexpr int kWaitMs = 10'000;
    PrintServerSim m_sim;
};

TEST_F(PaneDeviceListsTest, ThePopupsOfferWhatTheServersDevicesHave)
{
    // The whole Punch list returns as soon as doublePunch is reported; the capability does not
    // pick out single positions.
    const QStringList allPunches{u"None"_s, u"Left"_s, u"Right"_s, u"Top"_s, u"Bottom"_s, u"MixSize"_s};
    // A popup for which the device reports nothing is hidden, not left with None alone. By the
    // cases below, saddleFoldStaple gives Saddle and singleTop gives TopLeftCorner,
    // saddleFoldNoStaple gives the three Bifold choices and triFoldZ the two Z_Trifold ones.
    // creaserFoldAbility gives the crease folds without Custom, and specifiedPositionCreaseAbility
    // gives Custom. A zFold of "True" leaves Fold hidden.
    const QStringList hidden{u"hidden"_s};
    // Tray1 is offered even when no feeder reports it: feeders 2 and 3 give Tray1, Tray2, Tray3,
    // and no feeders give Tray1 alone. When it is reported it is not doubled and row order holds,
    // so 3 then 1 gives Tray3, Tray1. Stacker 9 is Stackertray and 10 is Stackertray2. In the
    // order 9, 10 they also bring Autochange, but the list 10, 9, 16, 7 does not, and there 16 and
    // 7 together add a single Documentfinishing.
    struct Case {
        const char* name;
        QByteArray data;
        QMap<QString, QStringList> expected;
    } cases[] = {
        {"feeders, stackers 9 then 10, saddle staple, double punch, crease folds",
         soapData({u"2"_s, u"3"_s}, {u"9"_s, u"10"_s},
                  uR"(["saddleFoldStaple","true"],["doublePunch","true"],["creaserFoldAbility","true"],
                      ["zFold","True"])"_s),
         {{u"VKInputSlot"_s, {u"AutoSelect"_s, u"Manual"_s, u"Tray1"_s, u"Tray2"_s, u"Tray3"_s, u"TrayStk"_s}},
          {u"OutputBin"_s, {u"Auto"_s, u"Stackertray"_s, u"Stackertray2"_s, u"Autochange"_s}},
          {u"Staple"_s, {u"None"_s, u"Saddle"_s}},
          {u"Punch"_s, allPunches},
          {u"Fold"_s, hidden},
          {u"CreaseMode"_s,
           {u"None"_s, u"SaddleFold"_s, u"CTriFold"_s, u"ZTriFold"_s, u"ZFoldRightBind"_s, u"ZFoldLeftBind"_s,
            u"DoubleGateFold"_s, u"ParallelFold"_s, u"3LineAccordionFold"_s, u"4LineAccordionFold"_s,
            u"5LineAccordionFold"_s}}}},
        {"tray 1 among the feeders, stackers 10 then 9 and an outside finisher, corner staples, folds",
         soapData({u"3"_s, u"1"_s}, {u"10"_s, u"9"_s, u"16"_s, u"7"_s},
                  uR"(["singleTop","true"],["saddleFoldNoStaple","true"],["triFoldZ","true"],
                      ["specifiedPositionCreaseAbility","true"])"_s),
         {{u"VKInputSlot"_s, {u"AutoSelect"_s, u"Manual"_s, u"Tray3"_s, u"Tray1"_s, u"TrayStk"_s}},
          {u"OutputBin"_s, {u"Auto"_s, u"Stackertray2"_s, u"Stackertray"_s, u"Documentfinishing"_s}},
          {u"Staple"_s, {u"None"_s, u"TopLeftCorner"_s}},
          {u"Punch"_s, hidden},
          {u"Fold"_s,
           {u"None"_s, u"BifoldInside"_s, u"BifoldOutside"_s, u"Bifold"_s, u"Z_TrifoldInside"_s,
            u"Z_TrifoldOutside"_s}},
          {u"CreaseMode"_s, {u"None"_s, u"Custom"_s}}}},
        {"no feeders, stackers or capabilities",
         soapData({}, {u"1"_s}, u""_s),
         {{u"VKInputSlot"_s, {u"AutoSelect"_s, u"Manual"_s, u"Tray1"_s, u"TrayStk"_s}},
          {u"OutputBin"_s, {u"Auto"_s}},
          {u"Staple"_s, hidden},
          {u"Punch"_s, hidden},
          {u"Fold"_s, hidden},
          {u"CreaseMode"_s, hidden}}},
    };
    for (const Case& c : cases) {
        m_sim.setSoapData(c.data);
        // One simulator serves every case and its log keeps growing, so each case counts from the
        // length found here.
        const qsizetype asked = m_sim.soapLog().size();
        PanePlugInMgr& mgr = shownHost();
        const QMap<QString, QStringList> before = seen();
        EXPECT_EQ(m_sim.soapLog().size(), asked) << c.name << ": no query before the panes show";
        mgr.willShowAllBundle();
        // Compared before the event loop has run again, so this shows that willShowAllBundle()
        // returns without waiting for the server and without clearing the popups in the meantime.
        EXPECT_EQ(seen(), before) << c.name << ": nothing changes before the rows come";
        EXPECT_TRUE(QTest::qWaitFor([&] { return seen() == c.expected; }, kWaitMs))
            << c.name << ": " << ::testing::PrintToString(seen());
        // The popups need only three of the four queries, so they can be complete while the job
        // folder query is still to come. The log is read only once all four are in it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_sim.soapLog().size() >= asked + 4; }, kWaitMs)) << c.name;
        QStringList operations;
        // The operation is the second space-separated word of a log line. The names are sorted
        // because the order of the queries is not part of what is checked.
        for (const QString& line : m_sim.soapLog().mid(asked))
            operations << line.section(u' ', 1, 1);
        operations.sort();
        EXPECT_EQ(operations, (QStringList{u"getFeederInfoList"_s, u"getJobFolderList"_s, u"getPrePostDeviceList"_s,
                                           u"getStackerInfoList"_s}))
            << c.name << ": each list is asked once for the six popups and the job folders";
        // Each case loads the panes anew, so choices taken out by one case cannot affect the
        // popups of the next.
        host.reset();
    }
}

// A removed choice is never kept to be sent: the popup goes to its default; a choice still
// offered stays.
TEST_F(PaneDeviceListsTest, AChosenValueTheDeviceLacksGivesWayToTheDefault)
{
    // These rows keep some choices and remove others: Staple retains Saddle but loses
    // TopLeftCorner, Fold retains Bifold, CreaseMode gets the folds but not Custom, and Punch has
    // nothing left to offer.
    m_sim.setSoapData(soapData({u"2"_s}, {u"9"_s}, uR"(["saddleFoldStaple","true"],["saddleFoldNoStaple","true"],
                                   ["creaserFoldAbility","true"])"_s));
    PanePlugInMgr& mgr = shownHost();
    const QMap<QString, QString> chosen{{u"VKInputSlot"_s, u"Manual"_s},   {u"OutputBin"_s, u"Stackertray"_s},
                                        {u"Staple"_s, u"TopLeftCorner"_s}, {u"Punch"_s, u"None"_s},
                                        {u"Fold"_s, u"Bifold"_s},          {u"CreaseMode"_s, u"Custom"_s}};
    for (const auto& [keyword, value] : chosen.asKeyValueRange())
        control(keyword)->setStringValue(value);
    // Before the rows arrive the popups accept all six values. If one were refused here, the later
    // return to None would prove nothing.
    ASSERT_EQ(values(), chosen);
    mgr.willShowAllBundle();
    const QMap<QString, QString> expected{{u"VKInputSlot"_s, u"Manual"_s}, {u"OutputBin"_s, u"Stackertray"_s},
                                          {u"Staple"_s, u"None"_s},        {u"Punch"_s, u"None"_s},
                                          {u"Fold"_s, u"Bifold"_s},        {u"CreaseMode"_s, u"None"_s}};
    EXPECT_TRUE(QTest::qWaitFor([&] { return values() == expected; }, kWaitMs)) << ::testing::PrintToString(values());
    // Punch is hidden but still answers None, which is why values() above can include it.
    EXPECT_TRUE(control(u"Punch"_s)->isHidden());
    for (const QString& keyword : kPopups) {
        // The registry must agree with the popup, because a value that lingered there would no
        // longer match what the user sees.
        EXPECT_EQ(mgr.qoraMgr().getStringValue(keyword), expected.value(keyword)) << keyword.toStdString();
        // The control must not hold the removed value aside as an unsupported one either.
        EXPECT_TRUE(control(keyword)->getUnsportValue().isNull()) << keyword.toStdString();
    }
}

// A server that takes a query and does not answer leaves the popups as they were (the print
// service answers one query at a time: the others wait behind it), and the host's end does not
// wait for any of them.
TEST_F(PaneDeviceListsTest, AStalledServerLeavesThePopupsAsTheyWere)
{
    m_sim.setSoapData(soapData({u"2"_s}, {u"9"_s}, uR"(["singleTop","true"])"_s));
    const QStringList stalled{u"getFeederInfoList"_s, u"getStackerInfoList"_s, u"getPrePostDeviceList"_s};
    // 100,000 ms, ten times the longest wait in this test, so the server's delayed answer cannot
    // arrive while the checks below run.
    for (const QString& operation : stalled)
        m_sim.setScenario(operation + u".delay-ms"_s, QString::number(10 * kWaitMs));
    PanePlugInMgr& mgr = shownHost();
    // Saddle is picked because the prepared rows, with singleTop only, would remove it. Had the
    // rows been applied, Staple would show a different value and the comparison would fail.
    control(u"Staple"_s)->setStringValue(u"Saddle"_s);
    const QMap<QString, QStringList> before = seen();
    const QMap<QString, QString> chosen = values();
    mgr.willShowAllBundle();
    // One of the three is enough, since the server takes them one at a time and the other two may
    // never get into its log.
    const auto asked = [&] {
        return std::any_of(stalled.cbegin(), stalled.cend(),
                           [&](const QString& operation) { return !m_sim.soapLog().filter(operation).isEmpty(); });
    };
    ASSERT_TRUE(QTest::qWaitFor(asked, kWaitMs)) << m_sim.soapLog().join(u'|').toStdString();
    // Lets anything already queued for the popups be delivered, so that the comparisons do not
    // pass merely because the event loop had no turn.
    QCoreApplication::processEvents();
    EXPECT_EQ(seen(), before);
    EXPECT_EQ(values(), chosen);
    EXPECT_EQ(chosen.value(u"Staple"_s), u"Saddle"_s);
    // The queries waiting their turn behind the held one end with it.
    const Platform::LogCapture log;
    host.reset();
    EXPECT_FALSE(log.contains(u"outlives its worker"_s)) << log.lines().join(u'|').toStdString();
}

// A second showing asks again, and its rows count.
TEST_F(PaneDeviceListsTest, EveryShowingAsksAgain)
{
    m_sim.setSoapData(soapData({u"2"_s}, {u"9"_s}, uR"(["singleTop","true"])"_s));
    PanePlugInMgr& mgr = shownHost();
    mgr.willShowAllBundle();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return offered(u"OutputBin"_s) == QStringList{u"Auto"_s, u"Stackertray"_s};
        },
        kWaitMs));
    // The second reply adds feeder 4 and stacker 10. Stackertray2 was taken out by the first
    // showing and has to come back, so the popup must be refilled from the full set of choices and
    // not only narrowed further.
    m_sim.setSoapData(soapData({u"2"_s, u"4"_s}, {u"9"_s, u"10"_s}, uR"(["singleTop","true"])"_s));
    mgr.willShowAllBundle();
    const QStringList trays{u"AutoSelect"_s, u"Manual"_s, u"Tray1"_s, u"Tray2"_s, u"Tray4"_s, u"TrayStk"_s};
    // Trays and stackers arrive in separate replies, so each popup gets its own wait; one being
    // ready says nothing about the other.
    EXPECT_TRUE(QTest::qWaitFor([&] { return offered(u"VKInputSlot"_s) == trays; }, kWaitMs))
        << offered(u"VKInputSlot"_s).join(u'|').toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return offered(u"OutputBin"_s) ==
                   QStringList{u"Auto"_s, u"Stackertray"_s, u"Stackertray2"_s, u"Autochange"_s};
        },
        kWaitMs));
}

} // namespace
