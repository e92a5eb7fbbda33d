#include "FuzzSupport.h"

#include "Platform/HttpStream.h"

#include <cstdlib>

// The head of an HTTP reply, up to its empty line.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > size_t(Platform::HttpStream::defaultLimits().maxHeadBytes))
        return 0;
    const auto head = Platform::HttpStream::parseReplyHead(FuzzSupport::bytes(data, size));
    if (head && (head->statusCode < 100 || head->statusCode > 999 || (head->contentLength && *head->contentLength < 0)))
        std::abort();
    return 0;
}
