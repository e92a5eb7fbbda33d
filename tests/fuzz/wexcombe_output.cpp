#include "FuzzSupport.h"

#include "FernLoft/DestinationInfo.h"
#include "FernLoft/Fetch/WexcombeWrapper.h"

// Each kind of output of the AppleTalk helper tool: the lookup's property list, the device type
// and the host-name words.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const FuzzSupport::QuietLog quiet;
    const QString text = QString::fromUtf8(FuzzSupport::bytes(data, size));
    if (const std::optional<Platform::PlistArray> found = WexcombeWrapper::nbpLookupResult(text)) {
        for (const Platform::PlistValue& dictionary : *found)
            (void)DestinationInfo::destinationInfoWithDictionary(dictionary);
    }
    (void)WexcombeWrapper::iotTypeResult(text);
    DestinationInfo node;
    WexcombeWrapper::applyHostNameWords(text, node);
    return 0;
}
