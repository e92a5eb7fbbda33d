/*
 * Sets up an application delegate for tests, with a simulated print server behind it and, unless a
 * subclass declines, fake option panes in front. SetUp installs the pane host before it creates
 * the delegate; a test then calls launch, works with the option window and waits for the jobs to
 * end. Alerts, beeps and quit requests land in members of the fixture, where the test can check
 * them.
 */
#pragma once

#include "Common/Windows/PrintOrderWinController.h"
#include "FernQuill/Windows/FernQuillAppDelegate.h"
#include "FernQuill/Windows/OptionPaneHost.h"
#include "FernQuill/Windows/OptionWinController.h"
#include "FernQuill/Windows/ProgressWinController.h"
#include "LogCapture.h"
#include "Platform/Alert.h"
#include "Platform/Bundle.h"
#include "Platform/Exception.h"
#include "Platform/PropertyList.h"
#include "Platform/ScriptCommand.h"
#include "Platform/Ui.h"
#include "PrintServerSim.h"
#include "PrintTo.h"
#include "SampleDocument.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Option panes that show one internal-form dictionary: what is restored is shown, what is shown
// is gathered.
class FakePaneHost : public OptionPaneHost {
public:
    bool loadPlugIns() override { return true; }
    // Counts down before it answers: from the default of 3 it returns true twice and false from
    // the third call on.
    bool loadPanelView() override { return --viewsLeft > 0; }
    // Hands the widgets over as raw pointers and gives up ownership, so a second call returns an
    // empty list unless views is filled again.
    QList<Pane> panes() override
    {
        QList<Pane> list;
        // The braces evaluate from left to right, so both names are read before release empties
        // the pointer.
        for (std::unique_ptr<QWidget>& view : views)
            list.push_back({view->objectName(), view->objectName(), view.release()});
        views.clear();
        return list;
    }
    bool showsTabTree() override { return tabTree; }
    void willShowAllBundle() override { ++willShowCount; }
    // Without options the shown values stay as they are, but the call still counts.
    void restorePrintOptionValues(const std::optional<Platform::PlistDict>& options) override
    {
        ++restoreCount;
        if (options)
            shown = *options;
    }
    // A requested failure comes before anything else, even when the server's settings are in use.
    // Those give no dictionary.
    std::optional<Platform::PlistDict> gatherPrintOptionValues(bool, int, bool useServerSetting, bool, bool) override
    {
        if (throwOnGather)
            throw Platform::Exception(QStringLiteral("Error"), QStringLiteral("msgFailToEncodePassword"));
        if (useServerSetting)
            return std::nullopt;
        return shown;
    }
    Platform::PlistDict defaultSettings() override { return defaults; }
    void updateEnabledStates(int, bool, bool, bool) override {}
    void updateProfilesOfAllBundles(const QString&) override {}
    // Changes what is shown, so the next gather returns the new value.
    void setStringValueForKey(const QString& value, const QString& key) override { shown.insert(key, value); }
    bool isPrintOptionConsistencyCheck(const std::optional<Platform::PlistDict>&) override
    {
        ++checkCount;
        return consistent;
    }

    Platform::PlistDict shown;
    Platform::PlistDict defaults;
    std::vector<std::unique_ptr<QWidget>> views;
    int viewsLeft = 3;
    int willShowCount = 0;
    int restoreCount = 0;
    int checkCount = 0;
    bool consistent = true;
    bool tabTree = false;
    bool throwOnGather = false;
};

// A delegate of the Sample product with fake panes, against the simulator; alerts, beeps and the
// end of the process are recorded.
class RunFixture : public ::testing::Test {
protected:
    static constexpr int kWaitMs = 30'000;

    void SetUp() override
    {
        Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_sim.start()) << m_sim.errorString().toStdString();
        Platform::Alert::setResponder([this](const Platform::AlertRequest& request) {
            m_alerts.push_back(request);
            return m_answer;
        });
        Platform::Ui::setBeepHandler([this] { ++m_beeps; });
        // The virtual call works because SetUp runs after construction. When it returns false,
        // m_host stays null.
        if (usesFakePanes()) {
            auto host = std::make_unique<FakePaneHost>();
            // Taken before the move, since the unique_ptr is empty afterwards.
            m_host = host.get();
            OptionPaneHost::setShared(std::move(host));
        }
        FernQuillAppDelegate::Limits limits;
        limits.quitWaitMs = 2'000;
        limits.quitPollMs = 10;
        // Quitting only raises a counter here, so the test process keeps running.
        m_delegate = std::make_unique<FernQuillAppDelegate>([this] { ++m_quits; }, limits);
    }

    void TearDown() override
    {
        // A running job still needs the simulator, so it has to finish before the delegate goes.
        EXPECT_TRUE(QTest::qWaitFor([] { return !ProgressWinController::sharedInstance().isSending(); }, kWaitMs));
        m_delegate.reset();
    }

    // The Sample product's own panes instead, through the pane plug-in host.
    virtual bool usesFakePanes() const { return true; }

    static OptionWinController& window() { return OptionWinController::sharedInstance(); }
    // A control of the option window by its name.
    template <typename T> static T* child(const QString& name)
    {
        // A missing control fails the test but not this call, which then returns null.
        T* widget = window().window()->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }

    // Files are opened between the two launch steps, as for an application started by opening
    // documents.
    void launch(const QStringList& paths = {})
    {
        m_delegate->applicationWillFinishLaunching();
        for (const QString& path : paths)
            m_delegate->applicationOpenFile(path);
        m_delegate->applicationDidFinishLaunching();
    }

    QString document(const QString& name, const QByteArray& bytes = QByteArrayLiteral("%PDF-1.4\n%%EOF\n"))
    {
        return writeSampleDocument(m_dir, name, bytes);
    }

    // Six fields separated by tabs, with the simulator's address first.
    QString destinationText() const { return m_sim.hostPort() + QStringLiteral("\thttp\tSample\t3\t0\tSimulator"); }

    static QString xmlText(const Platform::PlistDict& dictionary)
    {
        return QString::fromUtf8(Platform::PropertyList::write(dictionary));
    }

    bool waitForShownWindow()
    {
        return QTest::qWaitFor([] { return window().isShown(); }, kWaitMs);
    }

    // The sessions count from the start of the simulator, not from this call: after two finished
    // jobs, wait for a third with 3. A cancelled session does not count. The queue must be idle as
    // well, because FQ_END can be logged before the controller is done.
    bool waitForJobs(int sessions)
    {
        return QTest::qWaitFor(
            [&] {
                return m_sim.commandLog().filter(QStringLiteral("FQ_END")).size() >= sessions &&
                       !ProgressWinController::sharedInstance().isSending();
            },
            kWaitMs);
    }

    int runsStarted() const { return int(m_log.lines().filter(QStringLiteral("###### run started")).size()); }

    QTemporaryDir m_dir;
    PrintServerSim m_sim;
    Platform::LogCapture m_log;
    std::vector<Platform::AlertRequest> m_alerts;
    int m_answer = Platform::NSAlertFirstButtonReturn;
    int m_beeps = 0;
    int m_quits = 0;
    // Not owned: the host belongs to OptionPaneHost, so this is valid only while that one is
    // installed.
    FakePaneHost* m_host = nullptr;
    std::unique_ptr<FernQuillAppDelegate> m_delegate;
};
