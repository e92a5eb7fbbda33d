#pragma once

// The option control's test fixture: the sample pane's UI description, a fixed text measure, and
// views built from its entries.
#include "OptionControls/ControlFrame.h"
#include "OptionControls/OrvalPluginQORAUI.h"
#include "OptionControls/UIDescription.h"
#include "OptionControlsTestSupport.h"
#include "Platform/Bundle.h"

#include <QRectF>
#include <QString>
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

inline QRectF frame(const QWidget* widget)
{
    return ControlFrame::frameOf(widget);
}
