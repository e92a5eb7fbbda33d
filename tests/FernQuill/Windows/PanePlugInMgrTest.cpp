#include "FernQuill/Windows/PanePlugInMgr.h"

#include "Common/AppPreference.h"
#include "Common/NotifyUnit.h"
#include "Common/PasswordScrambler.h"
#include "Common/Windows/SimpleProgressWinController.h"
#include "FernQuill/EncDec.h"
#include "LogCapture.h"
#include "OptionControls/OptionControlKeys.h"
#include "OptionControls/OrvalPluginQORAUI.h"
#include "OptionControls/QORAMgr.h"
#include "OptionControls/UIDescription.h"
#include "Platform/Alert.h"
#include "Platform/Bundle.h"
#include "Platform/Exception.h"
#include "Platform/PropertyList.h"
#include "Platform/SharedInstance.h"
#include "Platform/UserDefaults.h"
#include "PrintServerSim.h"
#include "PrintTo.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

const QString kSample = QStringLiteral(FERN_SAMPLE_BUNDLE);

QMap<QString, QString> asMap(const std::optional<PlistDict>& dictionary)
{
    QMap<QString, QString> map;
    if (dictionary) {
        for (const auto& [key, value] : *dictionary)
            map.insert(key, value.toString());
    }
    return map;
}

void copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

class PanePlugInMgrTest : public ::testing::Test {
protected:
    struct Call {
        QString pane;
        QString call;
        qint64 host;
    };

    void SetUp() override
    {
        Platform::Bundle::setMainBundlePath(kSample);
        Platform::UserDefaults::resetStandardUserDefaults();
        Platform::Alert::setResponder([this](const Platform::AlertRequest& request) {
            alerts << request.messageText + u'|' + request.informativeText;
            return int(Platform::NSAlertFirstButtonReturn);
        });
        NotifyUnit::addObserver(
            m_observer,
            [this](const Platform::Notification& n) {
                calls.append({n.userInfo.value(u"pane"_s).toString(), n.userInfo.value(u"call"_s).toString(),
                              n.userInfo.value(u"host"_s).toInt64()});
            },
            u"RecordingPane"_s);
        NotifyUnit::notyfyInstance().addObserver(m_observer, QString(),
                                                 [this](const Platform::Notification& n) { posted << n.name; });
    }
    void TearDown() override
    {
        host.reset();
        NotifyUnit::removeObserver(m_observer);
        Platform::Alert::clearResponder();
    }

    PanePlugInMgr& loadedHost()
    {
        host = std::make_unique<PanePlugInMgr>();
        EXPECT_TRUE(host->loadPlugIns());
        return *host;
    }
    // A user change of a keyword, as its control posts it.
    static void change(const QString& keyword, const QString& value)
    {
        NotifyUnit::postNotificationName(keyword, PlistDict{{OptionControlKeys::kParamater, PlistValue(value)}});
    }
    // An application bundle like the Sample's whose plug-ins are recording panes under the names.
    QString recordingBundle(const QStringList& paneBundles, const QStringList& treeKeys)
    {
        const QString app = m_root.filePath(u"Recording.app"_s);
        QDir().mkpath(app + u"/Contents/PlugIns"_s);
        QFile::copy(kSample + u"/Contents/Info.plist"_s, app + u"/Contents/Info.plist"_s);
        copyTree(kSample + u"/Contents/Resources"_s, app + u"/Contents/Resources"_s);
        QString items;
        for (const QString& key : treeKeys)
            items += u"<dict><key>bundleName</key><string>%1</string></dict>"_s.arg(key);
        writeFile(app + u"/Contents/Resources/SamplePanesTree.plist"_s,
                  u"<plist version=\"1.0\"><dict><key>items</key><array>%1</array></dict></plist>"_s.arg(items));
        for (const QString& name : paneBundles) {
            const QString contents = app + u"/Contents/PlugIns/"_s + name + u".bundle/Contents"_s;
            QDir().mkpath(contents + u"/MacOS"_s);
            QDir().mkpath(contents + u"/Resources"_s);
            writeFile(contents + u"/Info.plist"_s, u"<plist version=\"1.0\"><dict><key>CFBundleExecutable</key>"
                                                   u"<string>librecording.so</string></dict></plist>"_s);
            QFile::copy(QStringLiteral(FERN_TEST_RECORDING_PANE), contents + u"/MacOS/librecording.so"_s);
        }
        return app;
    }
    static void writeFile(const QString& path, const QString& text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }
    QStringList callsOf(const QString& call) const
    {
        QStringList panes;
        for (const Call& c : calls) {
            if (c.call == call)
                panes << c.pane;
        }
        return panes;
    }

    std::unique_ptr<PanePlugInMgr> host;
    QStringList alerts;
    QStringList posted;
    QList<Call> calls;
    QTemporaryDir m_root;

private:
    Platform::NotificationObserver m_observer;
};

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
    EXPECT_FALSE(mgr.getTabTreeView());
    EXPECT_FALSE(mgr.isHiddenDuplex());
    ASSERT_NE(mgr.panesTreeDictionary(), nullptr);
    EXPECT_EQ(mgr.panesTreeDictionary()->items().size(), 4);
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

// ---- services for the panes ----

// A copy of the Sample whose generic "Color" pane also holds plain controls of every kind, with
// the current destination on a simulator of its own.
class PaneHostServicesTest : public PanePlugInMgrTest {
protected:
    void SetUp() override
    {
        PanePlugInMgrTest::SetUp();
        ASSERT_TRUE(m_sim.start()) << m_sim.errorString().toStdString();
        WebServiceClient::setTimeouts(5.0, 10.0);
        m_app = m_root.filePath(u"Plain.app"_s);
        copyTree(kSample, m_app);
        writeFile(m_app + u"/Contents/PlugIns/Generic.bundle/Contents/Resources/PaneLayout.plist"_s, kLayout);
        Platform::Bundle::setMainBundlePath(m_app);
        setAddress(m_sim.host());
    }
    void TearDown() override
    {
        host.reset();
        WebServiceClient::setTimeouts(30.0, 120.0);
        PanePlugInMgrTest::TearDown();
    }

    static void setAddress(const QString& address)
    {
        DestinationInfo destination;
        destination.setNbpZone(address);
        AppPreference::sharedInstance().setDestinationInfo(destination);
    }
    template <typename Widget> Widget* plain(const QString& name)
    {
        QWidget* view = host->panelViewOfBundleName(u"Generic+Color"_s);
        Widget* widget = view ? view->findChild<Widget*>(name) : nullptr;
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    static QStringList itemsOf(const QComboBox* popup)
    {
        QStringList items;
        for (int i = 0; i < popup->count(); ++i) {
            items << popup->itemText(i) + u'=' +
                         PanePlugInMgr::representedObjectOfMenuItem(popup, i, u"optionKeyword"_s).toString();
        }
        return items;
    }
    QByteArray soapBody(int n) const
    {
        const QByteArray raw = m_sim.soapRequest(n);
        return raw.mid(raw.indexOf("\r\n\r\n") + 4);
    }

    inline static const QString kLayout = uR"(<plist version="1.0"><dict>
        <key>Color</key><dict><key>panelName</key><string>Color</string>
          <key>controls</key><array><string>ColorModel</string><string>QZGamma</string></array>
          <key>plainControls</key><array>
            <dict><key>kind</key><string>popup</string><key>mainKeyword</key><string>JobFolder</string>
                  <key>serverList</key><string>JobFolderList</string></dict>
            <dict><key>kind</key><string>slider</string><key>mainKeyword</key><string>QZGamma</string>
                  <key>title</key><string>Gamma</string></dict>
            <dict><key>kind</key><string>checkbox</string><key>mainKeyword</key><string>ColorModel</string></dict>
            <dict><key>kind</key><string>radioMatrix</string><key>mainKeyword</key><string>PunchHoles</string></dict>
            <dict><key>kind</key><string>secureField</string><key>mainKeyword</key><string>SecPrintPassword</string></dict>
            <dict><key>kind</key><string>textField</string><key>mainKeyword</key><string>JobComment</string>
                  <key>title</key><string>Comment</string></dict>
            <dict><key>kind</key><string>popup</string><key>mainKeyword</key><string>QZProfile</string>
                  <key>profile</key><dict><key>fmtOptionKeywod</key><string>Profile%d</string>
                    <key>profileNo_Max</key><integer>3</integer>
                    <key>fmtProfileLeftValue</key><string>Profile%d_Name</string></dict></dict>
          </array></dict>
        <key>Finishing</key><dict><key>controls</key><array><string>Staple</string></array></dict>
        </dict></plist>)"_s;
    inline static const QByteArray kJobFolders =
        R"({"getJobFolderList": [["status","OK"],["dict",{"dict":[["FolderArray",{"list":["A",{"dict":[["Name","B"]]}]}]]}]]})";

    PrintServerSim m_sim;
    QString m_app;
};

TEST_F(PaneHostServicesTest, APopupIsFilledFromTheJobFolderListWhenThePaneShows)
{
    m_sim.setSoapData(kJobFolders);
    PanePlugInMgr& mgr = loadedHost();
    auto* popup = plain<QComboBox>(u"JobFolder"_s);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->count(), 0) << "no query before the pane shows";
    EXPECT_EQ(m_sim.soapRequestCount(), 0);

    mgr.willShowAllBundle();
    EXPECT_EQ(itemsOf(popup), (QStringList{u"Common="_s, u"A=A"_s, u"B=B"_s}));
    EXPECT_TRUE(soapBody(1).contains("<getJobFolderList xmlns=\"vk:qora\"/>")) << soapBody(1).toStdString();

    // The choice shown stays when the folder is still listed, and the rows follow the server.
    PanePlugInMgr::_setValueToControl(popup, PlistValue(u"B"_s));
    m_sim.setSoapData(
        R"({"getJobFolderList": [["status","OK"],["dict",{"dict":[["FolderArray",{"list":["B","C"]}]]}]]})");
    mgr.willShowAllBundle();
    EXPECT_EQ(itemsOf(popup), (QStringList{u"Common="_s, u"B=B"_s, u"C=C"_s}));
    EXPECT_EQ(PanePlugInMgr::getValueFromControl(popup), PlistValue(u"B"_s));

    // A failed query leaves what the client gives and its log line.
    m_sim.setScenario(u"getJobFolderList.soap-reply"_s, u"malformed"_s);
    const Platform::LogCapture log;
    mgr.willShowAllBundle();
    EXPECT_TRUE(log.contains(u"###Response: Error Domain=PrintServiceResponseXML"_s))
        << log.lines().join(u'|').toStdString();
    EXPECT_EQ(mgr.getJobFolderList(), WebServiceClient().getJobFolderList(m_sim.host()));
    EXPECT_LE(popup->count(), 1);
}

TEST_F(PaneHostServicesTest, ServerListsForwardToTheClientWithTheDestinationsAddress)
{
    m_sim.setSoapData(R"({
      "GetJobResourceList": [["status","OK"],["resInfo",{"list":[{"dict":[["JobRecListName","J"]]}]}]],
      "getStackerInfoList": [["status","OK"],["ary",{"list":[{"dict":[["Type","Tray"]]}]}]],
      "getOutputProfileList": [["status","OK"],["resInfo",{"list":[{"dict":[["Name","P"],["Type","ICC"]]}]}]]
    })");
    PanePlugInMgr& mgr = loadedHost();
    using Query = std::function<std::optional<PanePlugInMgr::Rows>()>;
    WebServiceClient client;
    const QString a = m_sim.host();
    struct Case {
        const char* name;
        Query hostQuery;
        Query clientQuery;
        QByteArray requestPart;
    };
    const auto job = [&](int type) { return [&client, a, type] { return client.GetJobResourceList(a, type); }; };
    const Case cases[] = {
        {"imposition", [&] { return mgr.getImpositionFileList(); }, job(2), "<type>2</type>"},
        {"normalizer", [&] { return mgr.getNormalizerFileList(); }, job(3), "<type>3</type>"},
        {"trapping", [&] { return mgr.getTrappingFileList(); }, job(4), "<type>4</type>"},
        {"watermark", [&] { return mgr.getWaterMarkFileList(); }, job(6), "<type>6</type>"},
        {"special toner", [&] { return mgr.getSpecialTonerFileList(); }, job(7), "<type>7</type>"},
        {"form", [&] { return mgr.getFormFileList(); }, job(9), "<type>9</type>"},
        {"pagination", [&] { return mgr.getPagenationFileList(); }, job(14), "<type>14</type>"},
        {"custom note", [&] { return mgr.getCustomNoteFileList(); }, job(15), "<type>15</type>"},
        {"note", [&] { return mgr.getNoteFileList(); }, job(16), "<type>16</type>"},
        {"colour patch", [&] { return mgr.getColorPatchFileList(); }, job(17), "<type>17</type>"},
        {"output ICC", [&] { return mgr.getOutputProfileFileList(1); },
         [&] { return client.getOutputProfileFileList(a, 1); }, "<getOutputProfileList"},
        {"CMYK input", [&] { return mgr.getCMYKInputProfileFileList(0); },
         [&] { return client.getCMYKInputProfileFileList(a, 0); }, "<getCMYKInputProfileList"},
        {"calibration", [&] { return mgr.getCalibFileList(); }, [&] { return client.getCalibFileList(a); },
         "<getCalibFileList"},
        {"device link", [&] { return mgr.getDeviceLinkFileList(); }, [&] { return client.getDeviceLinkFileList(a); },
         "<getDeviceLinkFileList"},
        {"RGB input", [&] { return mgr.getRGBInputProfileFileList(); },
         [&] { return client.getRGBInputProfileFileList(a); }, "<getRGBInputProfileList"},
        {"user TRC", [&] { return mgr.getUserTrcProfileList(); }, [&] { return client.getUserTrcProfileList(a); },
         "<getUserTrcProfileList"},
        {"density", [&] { return mgr.getDensityAdjustProfileList(); },
         [&] { return client.getDensityAdjustProfileList(a); }, "<getDensityAdjustProfileList"},
        {"fonts", [&] { return mgr.getFontList(); }, [&] { return client.getFontList(a); }, "<getFontList"},
        {"colour substitution", [&] { return mgr.getColorSubstList(); }, [&] { return client.getColorSubstList(a); },
         "<getColorSubstListData"},
        {"spot colours", [&] { return mgr.getSpotColorAllInfoListData(); },
         [&] { return client.getSpotColorAllInfoListData(a); }, "<getSpotColorAllInfoListData"},
        {"CMS spot", [&] { return mgr.getCmsSpotGetAllListData(); }, [&] { return client.getCmsSpotGetAllListData(a); },
         "<getCmsSpotGetAllListData"},
        {"pre/post devices", [&] { return mgr.getPrePostDeviceList(); }, [&] { return client.getPrePostDeviceList(a); },
         "<getPrePostDeviceList"},
        {"job folders", [&] { return mgr.getJobFolderList(); }, [&] { return client.getJobFolderList(a); },
         "<getJobFolderList"},
        {"devices", [&] { return mgr.getDeviceList(); }, [&] { return client.getDeviceList(a); },
         "<getPrePostDeviceList"},
        {"feeders", [&] { return mgr.getFeederInfoList(); }, [&] { return client.getFeederInfoList(a); },
         "<getFeederInfoList"},
        {"stackers", [&] { return mgr.getStackerInfoList(); }, [&] { return client.getStackerInfoList(a); },
         "<getStackerInfoList"},
    };
    for (const Case& c : cases) {
        const int before = m_sim.soapRequestCount();
        const std::optional<PanePlugInMgr::Rows> rows = c.hostQuery();
        EXPECT_EQ(m_sim.soapRequestCount(), before + 1) << c.name;
        EXPECT_TRUE(soapBody(before + 1).contains(c.requestPart))
            << c.name << ": " << soapBody(before + 1).toStdString();
        EXPECT_EQ(rows, c.clientQuery()) << c.name << ": the rows come unchanged";
    }
    EXPECT_EQ(mgr.getImpositionFileList(), PanePlugInMgr::Rows({{u"J"_s}}));
    EXPECT_EQ(mgr.getStackerInfoList(), PanePlugInMgr::Rows({{u"Tray"_s, u"Type"_s}}));
    EXPECT_EQ(mgr.getOutputProfileFileList(1), PanePlugInMgr::Rows({{u"P"_s}}));
}

TEST_F(PaneHostServicesTest, ServerListsWithoutAnAddressOrServerGiveNoRows)
{
    PanePlugInMgr& mgr = loadedHost();
    EXPECT_EQ(PanePlugInMgr::destinationAddress(), m_sim.host());

    setAddress(u""_s);
    EXPECT_EQ(PanePlugInMgr::destinationAddress(), std::nullopt) << "an empty address is no address";
    EXPECT_EQ(mgr.getStackerInfoList(), std::nullopt);
    Platform::SharedInstance<AppPreference>::drop();
    EXPECT_EQ(PanePlugInMgr::destinationAddress(), std::nullopt);
    EXPECT_EQ(mgr.getImpositionFileList(), std::nullopt);
    EXPECT_EQ(m_sim.soapRequestCount(), 0);

    setAddress(m_sim.host());
    m_sim.setScenario(u"getStackerInfoList.soap-reply"_s, u"close"_s);
    const Platform::LogCapture log;
    EXPECT_EQ(mgr.getStackerInfoList(), PanePlugInMgr::Rows());
    EXPECT_TRUE(log.contains(u"###ResponseError:"_s)) << log.lines().join(u'|').toStdString();
    m_sim.setScenario(u"getStackerInfoList.soap-status"_s, u"Error"_s);
    m_sim.setScenario(u"getStackerInfoList.soap-reply"_s, u""_s);
    EXPECT_EQ(mgr.getStackerInfoList(), PanePlugInMgr::Rows());
}

TEST_F(PaneHostServicesTest, PlainControlsShowAndReadTheirOptions)
{
    loadedHost();
    auto* slider = plain<QSlider>(u"QZGamma"_s);
    auto* checkbox = plain<QCheckBox>(u"ColorModel"_s);
    QWidget* matrix = plain<QWidget>(u"PunchHoles"_s);
    ASSERT_TRUE(slider && checkbox && matrix);

    // The slider runs from the last choice to the first.
    EXPECT_EQ(slider->maximum(), 2);
    EXPECT_EQ(PanePlugInMgr::representedObject(slider, u"title"_s), PlistValue(u"Gamma"_s));
    const std::pair<int, QString> positions[] = {{0, u"g22"_s}, {1, u"g18"_s}, {2, u"g10"_s}};
    for (const auto& [position, choice] : positions) {
        slider->setValue(position);
        EXPECT_EQ(PanePlugInMgr::getValueFromControl(slider), PlistValue(choice)) << position;
        slider->setValue(position == 1 ? 0 : 1);
        PanePlugInMgr::_setValueToControl(slider, PlistValue(choice));
        EXPECT_EQ(slider->value(), position) << choice.toStdString();
    }

    // A checkbox on a pick-one option reads its second choice when checked.
    checkbox->setChecked(true);
    EXPECT_EQ(PanePlugInMgr::getValueFromControl(checkbox), PlistValue(u"CMYK2"_s));
    checkbox->setChecked(false);
    EXPECT_EQ(PanePlugInMgr::getValueFromControl(checkbox), PlistValue(u"CMYK1"_s));
    PanePlugInMgr::_setValueToControl(checkbox, PlistValue(u"CMYK2"_s));
    EXPECT_TRUE(checkbox->isChecked());
    PanePlugInMgr::_setValueToControl(checkbox, PlistValue(u"CMYK1"_s));
    EXPECT_FALSE(checkbox->isChecked());
    // A checkbox on a boolean option reads and shows booleans.
    QCheckBox boolean;
    host->_buildControl(&boolean, u"Collate"_s, QString());
    PanePlugInMgr::_setValueToControl(&boolean, PlistValue(u"True"_s));
    EXPECT_EQ(PanePlugInMgr::getValueFromControl(&boolean), PlistValue(true));
    PanePlugInMgr::_setValueToControl(&boolean, PlistValue(u"true"_s));
    EXPECT_EQ(PanePlugInMgr::getValueFromControl(&boolean), PlistValue(false)) << "only \"True\" checks it";

    // The radio cells take the choices in order.
    const QList<QAbstractButton*> cells = matrix->findChild<QButtonGroup*>()->buttons();
    ASSERT_EQ(cells.size(), 5);
    EXPECT_EQ(cells.at(2)->text(), u"Holes3"_s);
    EXPECT_EQ(PanePlugInMgr::getValueFromControl(matrix), PlistValue()) << "no cell selected";
    PanePlugInMgr::_setValueToControl(matrix, PlistValue(u"Holes4"_s));
    EXPECT_TRUE(cells.at(3)->isChecked());
    EXPECT_EQ(PanePlugInMgr::getValueFromControl(matrix), PlistValue(u"Holes4"_s));
    cells.at(1)->click();
    EXPECT_EQ(PanePlugInMgr::getValueFromControl(matrix), PlistValue(u"Holes2"_s));
}

TEST_F(PaneHostServicesTest, TextFieldsAndTheSecureFieldRoundTrip)
{
    loadedHost();
    auto* secure = plain<QLineEdit>(u"SecPrintPassword"_s);
    auto* text = plain<QLineEdit>(u"JobComment"_s);
    ASSERT_TRUE(secure && text);

    QTest::keyClicks(secure, u"pass1234"_s);
    const PlistValue stored = PanePlugInMgr::getValueFromControl(secure);
    ASSERT_TRUE(stored.isString());
    EXPECT_NE(stored.toString(), u"pass1234"_s) << "a secure field gives its text scrambled";
    EXPECT_EQ(decryptString(scramblerKey(), stored.toString()), u"pass1234"_s);
    secure->clear();
    PanePlugInMgr::_setValueToControl(secure, stored);
    EXPECT_EQ(secure->text(), u"pass1234"_s);

    EXPECT_EQ(PanePlugInMgr::representedObject(text, u"mainKeyword"_s), PlistValue(u"JobComment"_s));
    const std::pair<PlistValue, QString> shown[] = {
        {PlistValue(u"Rush"_s), u"Rush"_s}, {PlistValue(42), u"42"_s}, {PlistValue(0.5), u"0.5"_s}};
    for (const auto& [value, expected] : shown) {
        PanePlugInMgr::_setValueToControl(text, value);
        EXPECT_EQ(text->text(), expected);
        EXPECT_EQ(PanePlugInMgr::getValueFromControl(text), PlistValue(expected));
    }
    PanePlugInMgr::_setValueToControl(text, PlistValue(true));
    EXPECT_EQ(text->text(), u"0.5"_s) << "other values change nothing";
}

TEST_F(PaneHostServicesTest, NumberedProfileItemsAndTheirTexts)
{
    PanePlugInMgr& mgr = loadedHost();
    auto* profiles = plain<QComboBox>(u"QZProfile"_s);
    ASSERT_NE(profiles, nullptr);
    EXPECT_EQ(itemsOf(profiles), (QStringList{u"Profile1=Profile1"_s, u"Profile2=Profile2"_s, u"Profile3=Profile3"_s}));

    // A popup that ends with a numbered item goes on from its number and its title's stem.
    QComboBox popup;
    PanePlugInMgr::addMenuItem(&popup, u"QZProfile"_s, u"None"_s, u"None"_s);
    PanePlugInMgr::addMenuItem(&popup, u"QZProfile"_s, u"Profile 3"_s, u"Profile3"_s);
    mgr._addProfileItem(u"QZProfile"_s, &popup, 5, u"Profile%d"_s, nullptr);
    EXPECT_EQ(itemsOf(&popup),
              (QStringList{u"None=None"_s, u"Profile 3=Profile3"_s, u"Profile 4=Profile4"_s, u"Profile 5=Profile5"_s}));
    QComboBox untitled;
    untitled.addItem(u"Other"_s);
    mgr._addProfileItem(u"QZProfile"_s, &untitled, 2, u"Profile%d"_s, nullptr);
    EXPECT_EQ(itemsOf(&untitled), (QStringList{u"Other="_s, u"1=1"_s, u"2=2"_s})) << "no stems without a number";

    PanePlugInInterface* pane = mgr.paneControllerOfBundleName(u"Generic+Color"_s);
    const auto infos = pane->profileUiInformations();
    ASSERT_TRUE(infos);
    const PlistDict profileFile{{u"Profile2_Name"_s, PlistValue(u"Office"_s)}};
    const Platform::Bundle& bundle = Platform::Bundle::mainBundle();
    struct Case {
        QString choice;
        std::optional<PlistDict> profile;
        QString text;
    };
    const Case cases[] = {{u"Profile2"_s, profileFile, u"2-Office"_s},
                          {u"Profile3"_s, profileFile, u"3-"_s},
                          {u"Profile2"_s, std::nullopt, u"Profile2"_s}};
    for (const Case& c : cases) {
        EXPECT_EQ(mgr._optionAlias(u"QZProfile"_s, c.choice, &bundle, pane, {}, infos, c.profile), c.text)
            << c.choice.toStdString();
    }
    EXPECT_EQ(mgr._optionAlias(u"QZGamma"_s, u"g18"_s, nullptr, pane, {}, infos, profileFile), u"1.8"_s);
    EXPECT_TRUE(mgr._optionAlias(u"QZGamma"_s, QString(), nullptr, pane, {}, infos, profileFile).isNull());
    EXPECT_TRUE(mgr._optionAlias(u"QZProfile"_s, u"Profile2"_s, nullptr, pane, {}, infos, profileFile).isNull())
        << "without a bundle there is no text to number";
}

TEST_F(PaneHostServicesTest, PpdTextsAndTheSelectedOptionKeyword)
{
    PanePlugInMgr& mgr = loadedHost();
    EXPECT_TRUE(mgr.isExistsInPpd(u"ColorModel"_s, QString()));
    EXPECT_TRUE(mgr.isExistsInPpd(u"ColorModel"_s, u"CMYK2"_s));
    EXPECT_FALSE(mgr.isExistsInPpd(u"ColorModel"_s, u"CMYK9"_s));
    EXPECT_FALSE(mgr.isExistsInPpd(QString(), QString()));
    QString main;
    QString option;
    mgr.getAlias(&main, &option, u"QZGamma"_s, u"g22"_s);
    EXPECT_EQ(main, u"Gamma"_s);
    EXPECT_EQ(option, u"2.2"_s);
    mgr.getAlias(nullptr, &option, u"QZGamma"_s, u"g99"_s);
    EXPECT_TRUE(option.isNull());
    EXPECT_EQ(mgr._mainAliasBundle(u"NoSuchOption"_s, nullptr, nullptr), QString());
    EXPECT_EQ(mgr._mainAliasBundle(u"NoSuchOption"_s, &Platform::Bundle::mainBundle(), nullptr), u"NoSuchOption"_s);

    EXPECT_EQ(mgr.selectedOptionKeyword(u"ColorModel"_s), u"CMYK2"_s) << "CMYK1 answers as CMYK2 when offered";
    EXPECT_EQ(mgr.selectedOptionKeyword(u"QZGamma"_s), u"g10"_s);
    EXPECT_TRUE(mgr.selectedOptionKeyword(u"NoSuchOption"_s).isNull());

    // Without CMYK2 in the PPD the default stands.
    const QString ppdPath = m_app + u"/Contents/Resources/Sample.ppd"_s;
    QFile ppd(ppdPath);
    ASSERT_TRUE(ppd.open(QIODevice::ReadOnly));
    const QByteArray text = ppd.readAll();
    ppd.close();
    writeFile(ppdPath, QString::fromUtf8(text).remove(u"*ColorModel CMYK2/Black and White: \"\"\n"_s));
    host = std::make_unique<PanePlugInMgr>();
    host->loadPlugIns();
    EXPECT_EQ(host->selectedOptionKeyword(u"ColorModel"_s), u"CMYK1"_s);
}

TEST_F(PaneHostServicesTest, ValuesAndRulesGoThroughTheRegistry)
{
    PanePlugInMgr& mgr = loadedHost();
    mgr.panelViewOfBundleName(u"Generic+Color"_s);
    posted.clear();
    mgr.setStringValue(u"g18"_s, u"QZGamma"_s);
    EXPECT_EQ(mgr.getStringValueFromKey(u"QZGamma"_s), u"g18"_s);
    EXPECT_FALSE(posted.contains(u"ValueChangFinished_QZGamma"_s)) << "no rules run";
    mgr.updateOldValue(u"QZGamma"_s);
    EXPECT_TRUE(mgr.validateBeforeChange(u"QZGamma"_s, u"g22"_s, u"Gamma"_s));
    EXPECT_EQ(mgr.setStringValueWithRestoreConfliction(u"g22"_s, u"QZGamma"_s), std::nullopt) << "nothing restored";
    EXPECT_EQ(mgr.getStringValueFromKey(u"QZGamma"_s), u"g22"_s);
    EXPECT_TRUE(mgr.getStringValueFromKey(u"NoSuchOption"_s).isNull());
    EXPECT_TRUE(PanePlugInMgr::resloveConflictAlertDuplex({}, {}, {}).isEmpty());
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();
}

TEST_F(PaneHostServicesTest, MenuItemsNeedEveryArgument)
{
    QComboBox menu;
    menu.addItem(u"Before"_s);
    struct Case {
        QString mainKeyword, alias, choice;
    };
    const Case nils[] = {{QString(), u"T"_s, u"C"_s}, {u"K"_s, QString(), u"C"_s}, {u"K"_s, u"T"_s, QString()}};
    for (const Case& c : nils) {
        PanePlugInMgr::setMenuItem(&menu, 0, c.mainKeyword, c.alias, c.choice);
        EXPECT_EQ(menu.itemText(0), u"Before"_s);
        EXPECT_FALSE(menu.itemData(0).isValid());
        PanePlugInMgr::addMenuItem(&menu, c.mainKeyword, c.alias, c.choice);
    }
    EXPECT_EQ(itemsOf(&menu), (QStringList{u"Before="_s, u"="_s, u"="_s, u"="_s})) << "untitled items";
    PanePlugInMgr::setMenuItem(&menu, 1, u"K"_s, u"T"_s, u""_s);
    EXPECT_EQ(PanePlugInMgr::representedObjectOfMenuItem(&menu, 1, u"mainKeyword"_s), PlistValue(u"K"_s));
    EXPECT_EQ(PanePlugInMgr::representedObjectOfMenuItem(&menu, 1, u"optionKeyword"_s), PlistValue(u""_s));
    EXPECT_TRUE(PanePlugInMgr::representedObjectOfMenuItem(&menu, 7, u"mainKeyword"_s).isNull());
    EXPECT_TRUE(representedObjectOfMenuItemForKey(nullptr, 0, u"mainKeyword"_s).isNull());
    EXPECT_TRUE(PanePlugInMgr::representedObjectOfMenuItem(&menu, 1, QString()).isNull());
}

TEST_F(PaneHostServicesTest, ImagesTheDeferredActionAndControlStates)
{
    const Platform::Bundle& main = Platform::Bundle::mainBundle();
    const std::optional<QIcon> image = PanePlugInMgr::imageWithName(u"SampleAbout"_s, &main);
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->isNull());
    EXPECT_FALSE(PanePlugInMgr::imageWithName(u"NoSuchImage"_s, &main));
    EXPECT_FALSE(PanePlugInMgr::imageWithName(u"SampleAbout"_s, nullptr));
    EXPECT_FALSE(PanePlugInMgr::imageWithName(QString(), &main));

    QPushButton button;
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    PanePlugInMgr::delayedAction(&button);
    EXPECT_EQ(clicks, 0) << "sent on the next pass, not now";
    QTest::qWait(50);
    EXPECT_EQ(clicks, 1);
    auto gone = std::make_unique<QPushButton>();
    QObject::connect(gone.get(), &QPushButton::clicked, [&] { ++clicks; });
    PanePlugInMgr::delayedAction(gone.get());
    gone.reset();
    QTest::qWait(50);
    EXPECT_EQ(clicks, 1) << "nothing once the button is gone";

    QLabel label;
    QCheckBox box;
    PanePlugInMgr::setEnabled(false, {&label, &box});
    EXPECT_FALSE(box.isEnabled());
    EXPECT_TRUE(label.isEnabled()) << "a label is greyed by its colour";
    PanePlugInMgr::setHidden(true, {&label, &box, nullptr});
    EXPECT_TRUE(box.isHidden());
    EXPECT_TRUE(label.isHidden());
}
