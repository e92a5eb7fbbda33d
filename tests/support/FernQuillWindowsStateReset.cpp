// The shared pane host of the printing application, reset after every test of the executables
// that link its window library.
#include "FernQuill/Windows/PanePlugInMgr.h"
#include "TestIsolationListener.h"

namespace {

[[maybe_unused]] const bool registered =
    TestIsolationListener::addReset([] { PanePlugInMgr::releaseSharedInstance(); });

} // namespace
