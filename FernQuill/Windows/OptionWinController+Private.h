#pragma once

// What the option window's translation units share.
#include "FernQuill/Windows/OptionPaneHost.h"
#include "Platform/UserDefaults.h"

class QTabWidget;
class QTreeView;

namespace OptionWinControllerPrivate {

inline Platform::UserDefaults& defaults()
{
    return Platform::UserDefaults::standardUserDefaults();
}

inline OptionPaneHost& host()
{
    return OptionPaneHost::shared();
}

// Builds the outline's tab tree from the tab widget again (the outline's model on first use); a
// click on an entry brings its tab to the front. No tab widget's selection changes.
void reloadTabTree(QTreeView* outline, QTabWidget* tabs);

} // namespace OptionWinControllerPrivate
