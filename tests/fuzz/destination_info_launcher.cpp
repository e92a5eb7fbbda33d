#include "FuzzSupport.h"

#include "FernLoft/DestinationInfo.h"

#include <cstdlib>

using namespace Qt::StringLiterals;

// The launcher's destination text form: the six fields of the printing application's and the
// product code in the eleventh.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const FuzzSupport::QuietLog quiet;
    const std::optional<DestinationInfo> info =
        DestinationInfo::destinationInfoWithString(QString::fromUtf8(FuzzSupport::bytes(data, size)));
    if (!info)
        return 0;
    if (!info->hasValidNames())
        std::abort();
    // The text form leaves the product code out and reads back (an empty field moves the later
    // ones up, so not always to the same record).
    const std::optional<DestinationInfo> again = DestinationInfo::destinationInfoWithString(info->toString());
    if (!again || again->toDictionary().contains(u"nbpProduct"_s))
        std::abort();
    if (info->isHttpType() != (info->nbpType() == u"http"_s))
        std::abort();
    if (!info->isHttpType() && info->popupName() != info->nbpZone() + u':' + info->nbpObject())
        std::abort();
    if (!info->isEqualTonNbpTuple(&*info))
        std::abort();
    (void)info->description();
    return 0;
}
