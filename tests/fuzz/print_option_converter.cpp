#include "FuzzSupport.h"

#include "FernQuill/Conversion/PrintOptionConverter.h"
#include "Platform/Exception.h"

// Tag dictionaries as a server or a stored job could hold them, converted back to options by the
// sample product's convert table: "tag=value" lines.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16 * 1024)
        return 0;
    FuzzSupport::useSampleBundle();
    const FuzzSupport::QuietLog quiet;
    Platform::PlistDict tags;
    for (const QString& line : QString::fromUtf8(FuzzSupport::bytes(data, size)).split(u'\n')) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals >= 0)
            tags.insert(line.left(equals), Platform::PlistValue(line.mid(equals + 1)));
    }
    const PrintOptionConverter& converter = PrintOptionConverter::sharedInstance();
    Platform::PlistDict options = converter.toPpdKeywordFormat(tags);
    try {
        PrintOptionConverter::convertToInternalPpdKeyword(options);
        PrintOptionConverter::convertToCanonicalPpdKeyword(options, true);
        (void)converter.toInputMgrFormat(options);
    } catch (const Platform::Exception&) {
        // A password the server encoding cannot hold.
    }
    return 0;
}
