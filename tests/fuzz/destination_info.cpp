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
        std::abort(); // only a null text gives none
    (void)info->toString();
    (void)info->description();
    (void)DestinationInfo::destinationInfoWithDictionary(Platform::PlistValue(info->toDictionary()));
    return 0;
}
