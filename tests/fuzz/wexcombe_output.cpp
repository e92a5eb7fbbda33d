// Reads arbitrary text as each kind of output of the AppleTalk helper tool.
#include "FernLoft/DestinationInfo.h"
#include "FernLoft/WexcombeWrapper.h"

#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<Platform::PlistArray> found = WexcombeWrapper::nbpLookupResult(text)) {
        for (const Platform::PlistValue& dictionary : *found)
            (void)DestinationInfo::destinationInfoWithDictionary(dictionary);
    }
    (void)WexcombeWrapper::iotTypeResult(text);
    DestinationInfo node;
    WexcombeWrapper::applyHostNameWords(text, node);
    return 0;
}
