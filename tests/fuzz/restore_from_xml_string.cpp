#include "FuzzSupport.h"

#include "Common/StringExtensions.h"

// Property-list text handed over as a string.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    (void)restoreFromXMLString(QString::fromUtf8(FuzzSupport::bytes(data, size)));
    return 0;
}
