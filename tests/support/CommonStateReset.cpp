// The shared state of the foundation library, reset after every test of the executables that link it.
#include "Common/AppFileType.h"
#include "Common/AppPreference.h"
#include "TestIsolationListener.h"

namespace {

[[maybe_unused]] const bool registered = TestIsolationListener::addReset([] {
    AppPreference::resetSharedInstance();
    AppFileType::sharedInstance() = AppFileType();
});

} // namespace
