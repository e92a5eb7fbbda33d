/*
 * Drives a determinate bar in a window built on first demand. setMaxValue starts a run: it builds
 * the window, sets the range and zeroes the count. incrementValue then adds to m_value, kept as a
 * double, and _showValue turns that sum into the bar's whole units.
 */
#include "Common/Windows/SimpleProgressWinController.h"

#include "Common/AppUtil.h"
#include "Common/PreferenceKeys.h"
#include "ui_SimpleProgress.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {

// The bar counts in hundredths, so that fractional steps and maxima show.
constexpr double kBarSteps = 100.0;

int barUnits(double value)
{
    // Rounds to the nearest unit: 2.5 becomes 250 and 0.333 becomes 33.
    return int(std::lround(value * kBarSteps));
}

} // namespace

SimpleProgressWinController& SimpleProgressWinController::sharedInstance()
{
    return Platform::SharedInstance<SimpleProgressWinController>::get();
}

SimpleProgressWinController::SimpleProgressWinController() = default;
SimpleProgressWinController::~SimpleProgressWinController() = default;

QDialog* SimpleProgressWinController::window()
{
    if (!m_window) {
        m_window = std::make_unique<QDialog>();
        m_ui = std::make_unique<Ui::SimpleProgress>();
        m_ui->setupUi(m_window.get());
        windowDidLoad();
    }
    return m_window.get();
}

void SimpleProgressWinController::windowDidLoad()
{
    m_window->setWindowTitle(BSLocalizedString(PreferenceKeys::kStrPleaseWait));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Runs after setupUi, so the frame is measured with the form's size. Without a primary
        // screen the position is left alone.
        QRect frame = m_window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        m_window->move(frame.topLeft());
    }
}

void SimpleProgressWinController::setMaxValue(double maximum)
{
    window();
    m_maximum = maximum;
    m_value = 0;
    m_ui->_progress->setRange(0, barUnits(maximum));
    _showValue();
}

void SimpleProgressWinController::incrementValue(double amount)
{
    if (!m_window)
        return;
    m_value += amount;
    _showValue();
    // Paints within this call, so the bar moves even while the caller keeps the event loop
    // waiting.
    m_window->repaint();
}

void SimpleProgressWinController::_showValue()
{
    // Caps only what is shown: with a maximum of 10, a sum of 10.2 gives min(1020, 1000), a full
    // bar, while m_value stays 10.2.
    m_ui->_progress->setValue(std::min(barUnits(m_value), m_ui->_progress->maximum()));
}
