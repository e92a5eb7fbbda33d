#pragma once

// The pane host's test fixtures: the Sample's panes with their calls and notifications recorded,
// and a copy of the Sample with plain controls and a simulator as its destination.
#include "FernQuill/Windows/PanePlugInMgr.h"

#include "Common/AppPreference.h"
#include "Common/NotifyUnit.h"
#include "OptionControls/OptionControlKeys.h"
#include "Platform/Alert.h"
#include "Platform/Bundle.h"
#include "Platform/SharedInstance.h"
#include "Platform/UserDefaults.h"
#include "PrintServerSim.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// Only the pane host's tests include this header; they all write these names short.
using namespace Qt::StringLiterals;
using Platform::PlistDict;
using Platform::PlistValue;

inline const QString kSample = QStringLiteral(FERN_SAMPLE_BUNDLE);

inline QMap<QString, QString> asMap(const std::optional<PlistDict>& dictionary)
{
    QMap<QString, QString> map;
    if (dictionary) {
        for (const auto& [key, value] : *dictionary)
            map.insert(key, value.toString());
    }
    return map;
}

inline void copyTree(const QString& from, const QString& to)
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
        Platform::SharedInstance<AppPreference>::drop();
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

    // Limit of every wait for the rows of a list asked in the background, and the delay of a
    // reply that comes after its showing is over.
    static constexpr int kWaitMs = 10'000;
    static constexpr int kLateReplyMs = 1'000;

    PrintServerSim m_sim;
    QString m_app;
};
