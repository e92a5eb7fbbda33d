#include "FuzzSupport.h"

#include "Common/AppPreference.h"
#include "Common/QZHTTPRequest.h"

#include <cstdlib>

// The launcher's key=value reply parse, whose values are decoded in code page 932.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    FuzzSupport::useSampleBundle();
    const FuzzSupport::QuietLog quiet;
    // A build of the plain library would decode in UTF-8 and fuzz the wrong parse.
    if (AppPreference::sharedInstance().stringEncodingForServer() != Platform::StringEncoding::ShiftJIS)
        std::abort();
    const Platform::PlistDict reply = QZHTTPRequest::_parseResult(FuzzSupport::bytes(data, size));
    // Lines are split before anything is decoded, so no key can hold a line end.
    for (const auto& [key, value] : reply) {
        if (key.contains(u'\n') || !value.isString())
            std::abort();
    }
    return 0;
}
