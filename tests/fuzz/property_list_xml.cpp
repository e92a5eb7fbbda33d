#include "FuzzSupport.h"
#include "PropertyListCheck.h"

// XML property lists, as user defaults, bundle resources and favorites' callers read them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1024 * 1024)
        return 0;
    const QByteArray input = FuzzSupport::bytes(data, size);
    if (input.startsWith("bplist"))
        return 0;
    FuzzSupport::readAndRoundTrip(input);
    return 0;
}
