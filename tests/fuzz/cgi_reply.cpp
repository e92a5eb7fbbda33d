#include "FuzzSupport.h"

#include "Common/QZHTTPRequest.h"

// The key=value reply body of the print server's CGI side.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    FuzzSupport::useSampleBundle();
    const FuzzSupport::QuietLog quiet;
    (void)QZHTTPRequest::_parseResult(FuzzSupport::bytes(data, size));
    return 0;
}
