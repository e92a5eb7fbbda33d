/*
 * Hands each service the address of a function static, which outlives the call; calling again
 * passes the same three objects.
 */
#include "Platform/Windows/PlatformWindows.h"

#include "Platform/Windows/DesktopUi.h"
#include "Platform/Windows/FileDialogPanels.h"
#include "Platform/Windows/MessageBoxAlerts.h"

namespace Platform {

void installWindows()
{
    static MessageBoxAlerts alerts;
    static FileDialogPanels panels;
    static DesktopUi desktop;
    Alert::installWindows(&alerts);
    Panels::installWindows(&panels);
    Ui::installWindows(&desktop);
}

} // namespace Platform
