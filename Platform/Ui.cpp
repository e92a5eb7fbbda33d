/*
 * Routes beeps and file-viewer requests to a handler if one is set, otherwise to the installed
 * windows, otherwise nowhere. The handlers and the windows pointer are process-wide statics behind
 * accessors that return references, so the setters assign through the same accessors the calls
 * read.
 */
#include "Platform/Ui.h"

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

UiWindows*& installedWindows()
{
    static UiWindows* windows = nullptr;
    return windows;
}

} // namespace

void Ui::installWindows(UiWindows* windows)
{
    installedWindows() = windows;
}

void Ui::beep()
{
    if (beepHandler())
        beepHandler()();
    else if (UiWindows* windows = installedWindows())
        windows->beep();
}

void Ui::revealInFileViewer(const QString& path)
{
    if (revealHandler())
        revealHandler()(path);
    else if (UiWindows* windows = installedWindows())
        windows->revealInFileViewer(path);
}

void Ui::setBeepHandler(BeepHandler handler)
{
    beepHandler() = std::move(handler);
}

void Ui::setRevealHandler(RevealHandler handler)
{
    revealHandler() = std::move(handler);
}

// The installed windows stay, so they take the calls again.
void Ui::clearHandlers()
{
    beepHandler() = nullptr;
    revealHandler() = nullptr;
}

} // namespace Platform
