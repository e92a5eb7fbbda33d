#pragma once

#include "Platform/SharedInstance.h"

#include <QDialog>
#include <memory>

namespace Ui {
class SimpleProgress;
}

// The "Please wait..." window: one determinate bar that the option window sets up and the pane
// host advances while the option window is built for the first time.
class SimpleProgressWinController {
public:
    static SimpleProgressWinController& sharedInstance();
    ~SimpleProgressWinController();

    // The window, loaded from its description on first use.
    QDialog* window();
    bool isWindowLoaded() const { return m_window != nullptr; }

    // Loads the window if needed; the bar goes from 0 to the maximum and starts at 0.
    void setMaxValue(double maximum);
    // Adds to the bar and redraws at once; nothing while the window was never loaded.
    void incrementValue(double amount);
    double doubleValue() const { return m_value; }
    double maxValue() const { return m_maximum; }

private:
    friend class Platform::SharedInstance<SimpleProgressWinController>;
    SimpleProgressWinController();
    void windowDidLoad();
    void _showValue();

    std::unique_ptr<Ui::SimpleProgress> m_ui;
    std::unique_ptr<QDialog> m_window;
    double m_value = 0;
    double m_maximum = 0;
};
