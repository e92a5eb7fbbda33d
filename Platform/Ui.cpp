#include "Platform/Ui.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

namespace Platform {

namespace {

Ui::BeepHandler& beepHandler()
{
    static Ui::BeepHandler handler;
    return handler;
}

Ui::RevealHandler& revealHandler()
{
    static Ui::RevealHandler handler;
    return handler;
}

} // namespace

void Ui::beep()
{
    if (beepHandler())
        beepHandler()();
    else
        QApplication::beep();
}

void Ui::revealInFileViewer(const QString& path)
{
    if (revealHandler())
        revealHandler()(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void Ui::setBeepHandler(BeepHandler handler)
{
    beepHandler() = std::move(handler);
}

void Ui::setRevealHandler(RevealHandler handler)
{
    revealHandler() = std::move(handler);
}

void Ui::clearHandlers()
{
    beepHandler() = nullptr;
    revealHandler() = nullptr;
}

} // namespace Platform
