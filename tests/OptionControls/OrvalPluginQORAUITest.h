#pragma once

// The option control's test fixture: the sample pane's UI description, a fixed text measure, and
// views built from its entries.
#include "OptionControls/ControlFrame.h"
#include "OptionControls/OrvalPluginQORAUI.h"
#include "OptionControls/QORAMgr.h"
#include "OptionControls/UIDescription.h"
#include "OptionControlsTestSupport.h"
#include "Platform/Bundle.h"

#include <QRectF>
#include <QString>
#include <QTest>
#include <QWidget>
#include <memory>

// Only the option control's tests include this header; they all write these names short.
using namespace Qt::StringLiterals;

inline const QString kPaneBundle = QStringLiteral(FERN_TEST_FIXTURES "/Pane.bundle");

class OrvalPluginQORAUITest : public OptionControlsTest {
protected:
    void SetUp() override
    {
        OptionControlsTest::SetUp();
        ui = *UIDescription::readFile(kPaneBundle + u"/Contents/Resources/UI.plist"_s);
        OrvalPluginQORAUI::setTextMeasure([](const QString& text) { return 10.0 * double(text.size()); });
    }
    void TearDown() override
    {
        OrvalPluginQORAUI::setTextMeasure({});
        OrvalPluginQORAUI::setUpdateWithPrintOption(std::nullopt);
        OptionControlsTest::TearDown();
    }
    // A view 300 by 200 built from the named entry.
    std::unique_ptr<OrvalPluginQORAUI> build(const QString& name, double width = 300, double height = 200)
    {
        auto view = std::make_unique<OrvalPluginQORAUI>(QRectF(0, 0, width, height), height, nullptr);
        view->setControlDictionaryPluginBundle(*ui.control(name), Platform::Bundle(kPaneBundle));
        view->updateControl();
        posted.clear();
        return view;
    }

    UIDescription ui;
};

inline const QString kSampleBundle = QStringLiteral(FERN_SAMPLE_BUNDLE);

// The Sample product's real panes: controls built from its UI description with their pane's
// bundle, registered in a registry whose rules all apply (the option window has shown), in a
// shown window so that keys reach them.
class SamplePaneTest : public OrvalPluginQORAUITest {
protected:
    void SetUp() override
    {
        OrvalPluginQORAUITest::SetUp();
        sample = *UIDescription::readFile(kSampleBundle + u"/Contents/Resources/DOM.plist"_s);
        mgr.setPdeResourcePath(kSampleBundle + u"/Contents/Resources"_s);
        mgr.setInitializedNetworkDataSource([] { return true; });
        window.resize(300, 600);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // The named control of the named pane ("Page", "Layout"), registered and shown.
    OrvalPluginQORAUI* control(const QString& name, const QString& pane)
    {
        auto* view = new OrvalPluginQORAUI(QRectF(0, 0, 300, 200), 200, &window);
        view->setControlDictionaryPluginBundle(
            *sample.control(name), Platform::Bundle(kSampleBundle + u"/Contents/PlugIns/"_s + pane + u".bundle"_s));
        view->updateControl();
        mgr.addControl(view);
        view->show();
        posted.clear();
        return view;
    }

    UIDescription sample;
    QORAMgr mgr;
    QWidget window; // goes before the registry
};

inline QRectF frame(const QWidget* widget)
{
    return ControlFrame::frameOf(widget);
}
