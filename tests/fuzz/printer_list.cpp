// Reads arbitrary text as the print server's "Y_PRINTER" value and filters it by product code.
#include "FernLoft/HttpPrinterListFetch.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString value = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList codes{QStringLiteral("SMP01"), QStringLiteral("SMP02")};
    for (const QString& name : HttpPrinterListFetch::_parsePrinters(value))
        (void)HttpPrinterListFetch::_checkName(name, codes);
    (void)HttpPrinterListFetch::serverAddressOf(value);
    return 0;
}
