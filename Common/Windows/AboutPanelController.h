#pragma once

#include "Platform/PlistValue.h"

#include <QString>
#include <memory>

class AboutPanel;
class QLabel;
namespace Ui {
class About;
}

// The About panel: the bundle's background image, version text and copyright line, run modally
// until the first click or key press. A new controller is made for every showing.
class AboutPanelController {
public:
    AboutPanelController();
    ~AboutPanelController();

    // Shows a new panel and returns its modal result.
    static int runModal();
    int runModalSession();

    AboutPanel* window() const { return m_panel.get(); }
    QLabel* versionField() const;
    QLabel* copyrightField() const;
    QLabel* backgroundImage() const;

    // "S.B (V)" for the build kind "DOM" or none, "S.B (V-1)" for "EXP", "S.B (V-K)" for others.
    static QString versionText(const Platform::PlistDict& info);

private:
    void windowDidLoad();

    std::unique_ptr<AboutPanel> m_panel;
    std::unique_ptr<Ui::About> m_ui;
};
