/*
 * Keeps a frameless dialog above other windows only while the application is active. The
 * constructor applies the current state itself, since the signal reports only later changes.
 */
#include "Common/TitlelessPanel.h"

#include <QGuiApplication>

TitlelessPanel::TitlelessPanel(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &TitlelessPanel::_followApplicationState);
    _followApplicationState(QGuiApplication::applicationState());
}

void TitlelessPanel::_followApplicationState(Qt::ApplicationState state)
{
    const bool onTop = state == Qt::ApplicationActive;
    // When the hint is already right, the flags are left alone, so the window is not hidden and
    // shown again for nothing.
    if (testAttribute(Qt::WA_WState_Created) && windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) {
        update();
        return;
    }
    // Changing a shown window's flags hides it; show it again where it was.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (shown)
        show();
    update();
}
