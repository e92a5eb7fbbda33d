#include "FuzzSupport.h"

#include "FernLoft/DestinationInfo.h"

#include <cstdlib>

// The destination text form: "zone\ttype\tobject\tiotType\tiotSubType[\tdisplay name]".
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const FuzzSupport::QuietLog quiet;
    const std::optional<DestinationInfo> info =
        DestinationInfo::destinationInfoWithString(QString::fromUtf8(FuzzSupport::bytes(data, size)));
    if (!info)
        return 0;
    // Only names the rule takes come through, and their text form reads back.
    if (!info->hasValidNames() || !DestinationInfo::destinationInfoWithString(info->toString()))
        std::abort();
    (void)info->description();
    (void)DestinationInfo::destinationInfoWithDictionary(Platform::PlistValue(info->toDictionary()));
    return 0;
}
