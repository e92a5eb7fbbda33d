#include "FuzzSupport.h"
#include "PropertyListCheck.h"

// Binary property lists, as user defaults and the local-socket messages carry them. The header
// is supplied, so that every input reaches the graph check and libplist.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    QByteArray input = FuzzSupport::bytes(data, size);
    if (!input.startsWith("bplist00"))
        input.prepend("bplist00");
    FuzzSupport::readAndRoundTrip(input);
    return 0;
}
