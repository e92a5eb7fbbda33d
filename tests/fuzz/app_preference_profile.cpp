#include "FuzzSupport.h"

#include "Common/AppPreference.h"
#include "Platform/Exception.h"

// A ".cps" profile file: key=value lines in the server encoding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > AppPreference::kMaxProfileBytes + 1)
        return 0;
    FuzzSupport::useSampleBundle();
    const FuzzSupport::QuietLog quiet;
    const FuzzSupport::MemoryFile file(FuzzSupport::bytes(data, size));
    try {
        (void)AppPreference::sharedInstance().profileDictionaryWithContentsOfFile(file.path());
    } catch (const Platform::Exception&) {
        // The reader's way to say the file is not there.
    }
    return 0;
}
