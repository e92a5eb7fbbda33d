// The shared windows of the foundation, reset after every test of the executables that link them.
#include "Common/Windows/JobNameWinController.h"
#include "Common/Windows/PrintOrderWinController.h"
#include "Common/Windows/SimpleProgressWinController.h"
#include "FernLoft/Windows/ChooserSheetConroller.h"
#include "FernLoft/Windows/HttpAuthWinController.h"
#include "TestIsolationListener.h"

namespace {

[[maybe_unused]] const bool registered = TestIsolationListener::addReset([] {
    JobNameWinController::resetSharedInstance();
    PrintOrderWinController::resetSharedInstance();
    SimpleProgressWinController::resetSharedInstance();
    ChooserSheetConroller::resetSharedInstance();
    HttpAuthWinController::resetSharedInstance();
});

} // namespace
