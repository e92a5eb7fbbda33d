#include "FuzzSupport.h"

#include "WexcombeData.h"

// The data file of the helper-tool stand-in, and lookups and scripted answers taken from it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    if (const std::optional<WexcombeData> parsed = WexcombeData::parse(FuzzSupport::bytes(data, size))) {
        (void)parsed->lookup(QStringLiteral("="), QStringLiteral("="), QStringLiteral("*"), 100);
        if (!parsed->printers.isEmpty()) {
            const WexcombeData::Printer& first = parsed->printers.first();
            (void)parsed->find(first.object, first.type, first.zone);
        }
        for (const QString& command : WexcombeData::commands())
            (void)parsed->answerFor(command, 2);
    }
    return 0;
}
