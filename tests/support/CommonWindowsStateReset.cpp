// The shared windows of the foundation, reset after every test of the executables that link them.
#include "Common/Windows/SimpleProgressWinController.h"
#include "TestIsolationListener.h"

namespace {

[[maybe_unused]] const bool registered =
    TestIsolationListener::addReset([] { SimpleProgressWinController::resetSharedInstance(); });

} // namespace
