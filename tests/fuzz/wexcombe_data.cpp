// Reads arbitrary bytes as the data file of the helper-tool stand-in and answers lookups from it.
#include "tools/wexcombe-standin/WexcombeData.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<WexcombeData> parsed = WexcombeData::parse(bytes)) {
        (void)parsed->lookup(QStringLiteral("="), QStringLiteral("="), QStringLiteral("*"), 100);
        if (!parsed->printers.isEmpty()) {
            const WexcombeData::Printer& first = parsed->printers.first();
            (void)parsed->find(first.object, first.type, first.zone);
        }
    }
    return 0;
}
