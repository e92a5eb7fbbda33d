#include "FuzzSupport.h"

#include "FernLoft/Fetch/HttpPrinterListFetch.h"

#include <QStringList>

// The print server's "Y_PRINTER" value, filtered by product code, and the server address that a
// printer keeps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const FuzzSupport::QuietLog quiet;
    const QString value = QString::fromUtf8(FuzzSupport::bytes(data, size));
    const QStringList codes{QStringLiteral("SMP01"), QStringLiteral("SMP02")};
    for (const QString& name : HttpPrinterListFetch::_parsePrinters(value))
        (void)HttpPrinterListFetch::_checkName(name, codes);
    (void)HttpPrinterListFetch::serverAddressOf(value);
    return 0;
}
