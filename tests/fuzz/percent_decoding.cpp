#include "FuzzSupport.h"

#include "Common/StringExtensions.h"

// Percent decoding of reply values in each server encoding; the first byte picks the encoding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 64 * 1024)
        return 0;
    constexpr int kEncodings = int(Platform::StringEncoding::JapaneseEUC) + 1;
    const auto encoding = Platform::StringEncoding(data[0] % kEncodings);
    const QString text = QString::fromUtf8(FuzzSupport::bytes(data + 1, size - 1));
    (void)urlDecodedString(text, encoding);
    (void)urlDecodedString(urlEncodedString(text, encoding), encoding);
    return 0;
}
