#include "FernQuill/Windows/PanePlugInMgr.h"

#include "Common/Windows/SimpleProgressWinController.h"
#include "FernQuill/Conversion/EncDec.h"
#include "LogCapture.h"
#include "OptionControls/OrvalPluginQORAUI.h"
#include "OptionControls/QORAMgr.h"
#include "OptionControls/UIDescription.h"
#include "OutsideFilePlants.h"
#include "PanePlugInMgrTest.h"
#include "Platform/Exception.h"
#include "Platform/Log.h"
#include "Platform/PropertyList.h"
#include "PrintTo.h"
#include "RefusedFileAlert.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

TEST_F(PanePlugInMgrTest, LoadsEachSamplePaneOncePerRole)
{
    PanePlugInMgr& mgr = loadedHost();
    EXPECT_EQ(mgr.paneKeys(), (QStringList{u"Generic+Color"_s, u"Generic+Finishing"_s, u"Layout"_s, u"Page"_s}));
    EXPECT_EQ(mgr.roleName(mgr.paneControllerOfBundleName(u"Generic+Finishing"_s)), u"Finishing"_s);
    EXPECT_TRUE(mgr.roleName(mgr.paneControllerOfBundleName(u"Page"_s)).isNull());
    EXPECT_EQ(mgr.panelNameOfBundleName(u"Page"_s), u"Paper"_s);
    EXPECT_EQ(mgr.panelNameOfBundleName(u"Generic+Color"_s), u"Color"_s);
    EXPECT_EQ(mgr.panelViewOfBundleName(u"Missing"_s), nullptr);
    EXPECT_TRUE(mgr.panelNameOfBundleName(u"Missing"_s).isNull());
    EXPECT_EQ(mgr.isPOD(), u"DOM"_s);
    EXPECT_EQ(mgr.getUIFilePath(), kSample + u"/Contents/Resources/DOM.plist"_s);
    EXPECT_TRUE(mgr.getTabTreeView()) << "the Sample shows the tab tree";
    EXPECT_FALSE(mgr.isHiddenDuplex());
    ASSERT_NE(mgr.panesTreeDictionary(), nullptr);
    EXPECT_EQ(mgr.panesTreeDictionary()->items().size(), 5) << "the option-set folder and the four panes";
    ASSERT_NE(mgr.ppdInformation(), nullptr);

    // Loading again adds nothing.
    EXPECT_TRUE(mgr.loadPlugIns());
    EXPECT_EQ(mgr.paneKeys().size(), 4);
}

TEST_F(PanePlugInMgrTest, PreloadsOneViewPerCallAndCapturesTheDefaultsOnce)
{
    PanePlugInMgr& mgr = loadedHost();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(mgr.loadPanelView()) << i;
    EXPECT_FALSE(mgr.loadPanelView());

    const PlistDict defaults = mgr.defaultSettings();
    EXPECT_EQ(defaults.value(u"Copies"_s).toString(), u"1"_s);
    EXPECT_EQ(defaults.value(u"PageSize"_s).toString(), u"A4SEF"_s);
    EXPECT_EQ(defaults.value(u"Binding"_s).toString(), u"Left"_s) << "child controls are registered";
    EXPECT_EQ(defaults.value(u"SecPrintPassword"_s).toString(), u""_s);

    mgr.restorePrintOptionValues(PlistDict{{u"Copies"_s, PlistValue(u"7"_s)}});
    EXPECT_EQ(asMap(mgr.defaultSettings()), asMap(defaults)) << "the capture is not the restored values";
    EXPECT_EQ(mgr.qoraMgr().getStringValue(u"Copies"_s), u"7"_s);

    mgr.rebuildPanes(u"Sample.ppd"_s, QString());
    EXPECT_EQ(mgr.defaultSettings().value(u"Copies"_s).toString(), u"7"_s) << "a rebuild captures again";
}

TEST_F(PanePlugInMgrTest, IdlePreloadingLoadsEveryViewThenStops)
{
    PanePlugInMgr& mgr = loadedHost();
    mgr.startPreloadingPanelViews();
    QElapsedTimer waited;
    waited.start();
    while (mgr.qoraMgr().controlsOf(u"Copies"_s).isEmpty() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(mgr.qoraMgr().controlsOf(u"Copies"_s).isEmpty()) << "the last pane's controls are registered";
    EXPECT_FALSE(mgr.loadPanelView()) << "every view is loaded";

    PanePlugInMgr other;
    other.loadPlugIns();
    other.startPreloadingPanelViews();
    other.stopPreloadingPanelViews();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(other.loadPanelView()) << "a stopped preloading loads nothing";
}

TEST_F(PanePlugInMgrTest, RestoreAndGatherRoundTrips)
{
    PanePlugInMgr& mgr = loadedHost();
    const PlistDict defaults = mgr.defaultSettings();
    ASSERT_TRUE(mgr.restorePrintOptionValues(defaults));
    EXPECT_EQ(asMap(mgr.gatherPrintOptionValues(u"PDF"_s, false, false, u"PDF"_s)), asMap(defaults));

    PlistDict optionSet = defaults;
    for (const auto& [key, value] :
         std::initializer_list<std::pair<QString, QString>>{{u"Copies"_s, u"3"_s},
                                                            {u"Duplex"_s, u"True"_s},
                                                            {u"Binding"_s, u"Right"_s},
                                                            {u"ColorModel"_s, u"CMYK2"_s},
                                                            {u"QZGamma"_s, u"g10"_s},
                                                            {u"NUpCount"_s, u"8"_s},
                                                            {u"ImpositionMode"_s, u"NUp"_s},
                                                            {u"Scale"_s, u"150.0"_s},
                                                            {u"MailAddress"_s, u"ops@example.org"_s},
                                                            {u"SecPrintPassword"_s, u"1234"_s},
                                                            {u"Staple"_s, u"Saddle"_s},
                                                            {u"DeliveryDate"_s, u"1800000000"_s}})
        optionSet.insert(key, PlistValue(value));
    ASSERT_TRUE(mgr.restorePrintOptionValues(optionSet));
    EXPECT_EQ(asMap(mgr.gatherPrintOptionValues(u"PDF"_s, false, false, u"PDF"_s)), asMap(optionSet));
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();

    const QString profile = m_root.filePath(u"Office.cps"_s);
    writeFile(profile, u"Copies=5\r\nImpositionMode=Template\r\nImpositionTemplate=Booklet\r\n"_s);
    mgr._setProfilePath(profile);
    EXPECT_EQ(mgr.currentProfilePath(), profile);
    const std::optional<PlistDict> profileValues = mgr.dictionaryOfCurrentProfile();
    ASSERT_TRUE(profileValues);
    ASSERT_TRUE(mgr.restorePrintOptionValues(profileValues));
    const QMap<QString, QString> gathered = asMap(mgr.gatherPrintOptionValues(u"PDF"_s, false, false, u"PDF"_s));
    EXPECT_EQ(gathered.value(u"Copies"_s), u"5"_s);
    EXPECT_EQ(gathered.value(u"ImpositionTemplate"_s), u"Booklet"_s);
    EXPECT_EQ(gathered.value(u"Staple"_s), u"Saddle"_s);

    EXPECT_EQ(mgr.gatherPrintOptionValues(u"PDF"_s, true, false, u"PDF"_s), std::nullopt);
}

TEST_F(PanePlugInMgrTest, AMissingProfileIsShownNotThrown)
{
    PanePlugInMgr& mgr = loadedHost();
    mgr.updateProfilesOfAllBundles(m_root.filePath(u"gone.cps"_s));
    EXPECT_EQ(mgr.dictionaryOfCurrentProfile(), std::nullopt);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.first().startsWith(u"File not found|"_s)) << alerts.first().toStdString();
}

// A profile the door refuses is told in one alert that says which way, never as missing.
TEST_F(PanePlugInMgrTest, ARefusedProfileIsShownByItsKind)
{
    PanePlugInMgr& mgr = loadedHost();
    const QString good = m_root.filePath(u"good.cps"_s);
    ASSERT_TRUE(makeOutsideFile(good, 4));
    int n = 0;
    for (const OutsideFilePlant& plant : outsideFilePlants()) {
        SCOPED_TRACE(plant.what);
        const QString path = m_root.filePath(u"refused%1.cps"_s.arg(++n));
        QString skip;
        if (!plant.make(path, good, AppPreference::kMaxProfileBytes, &skip)) {
            ASSERT_FALSE(skip.isEmpty()) << "could not plant";
            continue;
        }
        alerts.clear();
        mgr.updateProfilesOfAllBundles(path);
        EXPECT_EQ(mgr.dictionaryOfCurrentProfile(), std::nullopt);
        ASSERT_EQ(alerts.size(), 1) << alerts.join(u'\n').toStdString();
        EXPECT_TRUE(alerts.first().startsWith(u"Error|"_s)) << alerts.first().toStdString();
        EXPECT_TRUE(alerts.first().contains(refusedFileAlertWords(plant.failure))) << alerts.first().toStdString();
        EXPECT_TRUE(alerts.first().contains(path)) << alerts.first().toStdString();
    }
}

TEST_F(PanePlugInMgrTest, RestoreAdvancesThePleaseWaitWindowOncePerPane)
{
    PanePlugInMgr& mgr = loadedHost();
    SimpleProgressWinController::sharedInstance().setMaxValue(10);
    EXPECT_TRUE(mgr.restorePrintOptionValues(PlistDict{}));
    EXPECT_EQ(SimpleProgressWinController::sharedInstance().doubleValue(), 4.0);
    EXPECT_TRUE(mgr.restorePrintOptionValues(std::nullopt));
    EXPECT_EQ(SimpleProgressWinController::sharedInstance().doubleValue(), 4.0);
}

TEST_F(PanePlugInMgrTest, UserChangesInALoadedPaneRunTheHostsRules)
{
    PanePlugInMgr& mgr = loadedHost();
    mgr.panelViewOfBundleName(u"Page"_s);
    const QList<OrvalPluginQORAUI*> duplex = mgr.qoraMgr().controlsOf(u"Duplex"_s);
    ASSERT_EQ(duplex.size(), 1);
    OrvalPluginQORAUI* binding = mgr.qoraMgr().controlsOf(u"Binding"_s).value(0);
    ASSERT_NE(binding, nullptr);
    EXPECT_FALSE(binding->isEnabled()) << "the initial posts applied Duplex's conditions";

    posted.clear();
    duplex.first()->checkboxWidget()->click();
    EXPECT_TRUE(posted.contains(u"ValueChangFinished_Duplex"_s));
    EXPECT_TRUE(binding->isEnabled());
}

TEST_F(PanePlugInMgrTest, UnrestorableRulesStartWithTheFirstShow)
{
    PanePlugInMgr& mgr = loadedHost();
    mgr.restorePrintOptionValues(PlistDict{{u"Duplex"_s, PlistValue(u"True"_s)}});
    change(u"VKInputSlot"_s, u"Manual"_s);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(mgr.qoraMgr().getStringValue(u"VKInputSlot"_s), u"Manual"_s);
    change(u"VKInputSlot"_s, u"AutoSelect"_s);

    mgr.willShowAllBundle();
    EXPECT_TRUE(mgr.isInitializedNetworkData());
    change(u"VKInputSlot"_s, u"Manual"_s);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first(), u"The paper tray cannot be used with these settings.\r[Paper Tray]:[Manual Feed]\r"
                              u"[Print on both sides]:[On]\r\rManual feed prints one side only.|"_s);
    EXPECT_EQ(mgr.qoraMgr().getStringValue(u"VKInputSlot"_s), u"AutoSelect"_s);
}

TEST_F(PanePlugInMgrTest, TheSpecialCallsReachPageAndLayoutFromOneHost)
{
    Platform::Bundle::setMainBundlePath(
        recordingBundle({u"Layout"_s, u"Other"_s, u"Page"_s}, {u"Page"_s, u"Other+Kept"_s, u"Other+Refused"_s}));
    PanePlugInMgr& mgr = loadedHost();
    EXPECT_EQ(mgr.paneKeys(), (QStringList{u"Layout"_s, u"Other+Kept"_s, u"Page"_s}));
    EXPECT_EQ(callsOf(u"initializePanel"_s),
              (QStringList{u"Layout/"_s, u"Other/Kept"_s, u"Other/Refused"_s, u"Page/"_s}));
    for (const Call& c : std::as_const(calls))
        EXPECT_EQ(c.host, qint64(quintptr(&mgr))) << "the plug-in sees the test's host through the test's centre";

    calls.clear();
    mgr.restorePrintOptionValues(PlistDict{});
    EXPECT_EQ(callsOf(u"writeAutomaticPapaerTraySelection"_s), QStringList{u"Page/"_s});
    EXPECT_EQ(callsOf(u"willShow"_s), QStringList{u"Layout/"_s});

    calls.clear();
    mgr.willShowAllBundle();
    EXPECT_EQ(callsOf(u"willShow"_s), (QStringList{u"Layout/"_s, u"Other/Kept"_s, u"Page/"_s}));
}

TEST_F(PanePlugInMgrTest, NoPanesMeansNothingToUpdate)
{
    Platform::Bundle::setMainBundlePath(recordingBundle({}, {u"Page"_s}));
    Platform::LogCapture log;
    PanePlugInMgr& mgr = *(host = std::make_unique<PanePlugInMgr>());
    EXPECT_FALSE(mgr.loadPlugIns());
    EXPECT_FALSE(mgr.loadPanelView());
    EXPECT_THROW(mgr.updateEnabledStates(u"PDF"_s, u"PDF"_s, false, false), Platform::Exception);
    try {
        mgr.updateProfilesOfAllBundles(u"/x.cps"_s);
        ADD_FAILURE();
    } catch (const Platform::Exception& exception) {
        EXPECT_EQ(exception.reason(), u"## plug-in table is nil"_s);
    }
    EXPECT_TRUE(mgr.restorePrintOptionValues(PlistDict{}));
}

TEST_F(PanePlugInMgrTest, BindsThePasswordLibraryForItsLife)
{
    char encoded[kEncDecBufferSize] = {};
    {
        const PanePlugInMgr mgr;
        EXPECT_EQ(encode("secret", encoded), 0);
    }
    EXPECT_EQ(encode("secret", encoded), -1);

    const QString app = recordingBundle({}, {});
    QFile::remove(app + u"/Contents/Resources/libzentro.dylib"_s);
    QFile::remove(app + u"/Contents/Resources/DOM.plist"_s);
    Platform::Bundle::setMainBundlePath(app);
    Platform::LogCapture log;
    const PanePlugInMgr mgr;
    EXPECT_TRUE(log.contains(u"###loadEncDec: error -1"_s));
    EXPECT_TRUE(log.contains(u"###Error:UISetting Plist file not found!"_s));
    EXPECT_TRUE(mgr.getUIFilePath().isNull());
}

TEST_F(PanePlugInMgrTest, ForwardsTheConsistencyCheck)
{
    EXPECT_TRUE(PanePlugInMgr::isPrintOptionConsistencyCheck(PlistDict{{u"SecPrint"_s, PlistValue(u"False"_s)}}));
    EXPECT_FALSE(PanePlugInMgr::isPrintOptionConsistencyCheck(PlistDict{{u"SecPrint"_s, PlistValue(u"True"_s)}}));
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_EQ(PanePlugInMgr::checkPageRangeForSpecialToner(u"1-3,3-5"_s), 0);
    EXPECT_EQ(PanePlugInMgr::checkPageRangeForSpecialToner(u"200001"_s), 1);
}

TEST_F(PanePlugInMgrTest, BindsWindowDescriptionControlsByToolTip)
{
    QWidget view;
    auto* tabs = new QTabWidget(&view);
    auto* page = new QWidget;
    tabs->addTab(page, u"One"_s);
    auto* bound = new OrvalPluginQORAUI(page);
    bound->setToolTip(u"Copies"_s);
    auto* unbound = new OrvalPluginQORAUI(&view);
    const QList<OrvalPluginQORAUI*> controls = PanePlugInMgr::getQORAUIControls(&view);
    EXPECT_EQ(controls, (QList<OrvalPluginQORAUI*>{bound, unbound}));

    const std::optional<Platform::PlistValue> dom =
        Platform::PropertyList::readFile(kSample + u"/Contents/Resources/DOM.plist"_s);
    ASSERT_TRUE(dom);
    QHash<QString, OrvalPluginQORAUI*> output;
    EXPECT_TRUE(PanePlugInMgr::setupQORAUIControls(&controls, &dom->toDict(), &output,
                                                   Platform::Bundle(kSample + u"/Contents/PlugIns/Page.bundle"_s)));
    EXPECT_EQ(output.keys(), QStringList{u"Copies"_s});
    EXPECT_EQ(bound->mainKeyword(), u"Copies"_s);
    EXPECT_TRUE(bound->toolTip().isEmpty());
    EXPECT_TRUE(unbound->mainKeyword().isEmpty());
    EXPECT_EQ(PanePlugInMgr::getQORAUIOneControl(controls, u"Copies"_s), bound);
    EXPECT_FALSE(PanePlugInMgr::setupQORAUIControls(nullptr, &dom->toDict(), &output, Platform::Bundle(kSample)));
}

TEST_F(PanePlugInMgrTest, TheSampleUIDescriptionCoversEveryKindAndRule)
{
    const std::optional<Platform::PlistValue> dom =
        Platform::PropertyList::readFile(kSample + u"/Contents/Resources/DOM.plist"_s);
    ASSERT_TRUE(dom && dom->isDict());
    QSet<QString> kinds;
    QSet<QString> keys;
    for (const auto& [name, entry] : dom->toDict()) {
        const PlistDict& d = entry.toDict();
        EXPECT_EQ(d.value(u"default"_s), d.value(u"defchoice"_s)) << name.toStdString();
        kinds.insert(d.value(u"control_type"_s).toString());
        for (const auto& [key, value] : d)
            keys.insert(key);
    }
    EXPECT_EQ(kinds, (QSet<QString>{u"CheckBox"_s, u"PopupButton"_s, u"RadioButton"_s, u"HRadioButton"_s,
                                    u"TextField_number"_s, u"TextField_text"_s, u"SecureTextField_text"_s, u"Slider"_s,
                                    u"DatePicker"_s}));
    for (const QString& rule : {u"condition"_s, u"logical_sum_condition"_s, u"hide"_s, u"cooperation"_s, u"conflict"_s,
                                u"unrestorable_conflict"_s})
        EXPECT_TRUE(keys.contains(rule)) << rule.toStdString();
}

} // namespace
