#include "Common/Windows/TitlelessPanel.h"

#include <QGuiApplication>
#include <QWindow>

TitlelessPanel::TitlelessPanel(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &TitlelessPanel::_followApplicationState);
    _followApplicationState(QGuiApplication::applicationState());
}

void TitlelessPanel::_followApplicationState(Qt::ApplicationState state)
{
    const Qt::WindowFlags flags = windowFlags().setFlag(Qt::WindowStaysOnTopHint, state == Qt::ApplicationActive);
    if (QWindow* window = windowHandle()) {
        // setWindowFlags() would hide the window, which ends a modal run: tell the window system only.
        overrideWindowFlags(flags);
        window->setFlags(flags);
    } else {
        setWindowFlags(flags);
    }
    update();
}
