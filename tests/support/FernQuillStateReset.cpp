// The shared state of the printing application's core, reset after every test of its executable.
#include "FernQuill/EncDec.h"
#include "FernQuill/SendFileTaskByHttp.h"
#include "TestIsolationListener.h"

namespace {

[[maybe_unused]] const bool registered = TestIsolationListener::addReset([] {
    unloadEncDec();
    SendFileTaskByHttp::setSegmentBytes(0);
    TaskObject::setStepDelay(0);
});

} // namespace
