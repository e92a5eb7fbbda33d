// The shared windows of the foundation, reset after every test of the executables that link them.
#include "Common/Windows/PrintOrderWinController.h"
#include "Common/Windows/SimpleProgressWinController.h"
#include "TestIsolationListener.h"

namespace {

[[maybe_unused]] const bool registered = TestIsolationListener::addReset([] {
    PrintOrderWinController::resetSharedInstance();
    SimpleProgressWinController::resetSharedInstance();
});

} // namespace
