#include "FuzzSupport.h"

#include "FernQuill/PrinterListFile.h"

// The launcher's printer-list file: its lines and the destination of the first.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > size_t(PrinterListFile::kMaxBytes) + 1)
        return 0;
    const FuzzSupport::QuietLog quiet;
    if (const std::optional<QStringList> lines = PrinterListFile::linesFromBytes(FuzzSupport::bytes(data, size))) {
        if (const std::optional<DestinationInfo> info = PrinterListFile::destinationFromLines(*lines))
            (void)info->popupName();
    }
    return 0;
}
