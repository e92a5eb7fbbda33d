// The shared windows and the pane host of the printing application, reset after every test of the
// executables that link its window library. The window goes first: it holds the panes' views.
#include "FernQuill/Windows/OptionPaneHost.h"
#include "FernQuill/Windows/OptionWinController.h"
#include "FernQuill/Windows/PanePlugInMgr.h"
#include "FernQuill/Windows/SaveFavoriteWindowController.h"
#include "TestIsolationListener.h"

namespace {

[[maybe_unused]] const bool registered = TestIsolationListener::addReset([] {
    SaveFavoriteWindowController::resetSharedInstance();
    OptionWinController::resetSharedInstance();
    OptionPaneHost::setShared(nullptr);
    PanePlugInMgr::releaseSharedInstance();
});

} // namespace
