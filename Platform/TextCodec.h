#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace Platform {

// The text encodings the system names.
enum class StringEncoding {
    UTF8,
    ASCII,
    MacRoman,      // "macintosh"
    ShiftJIS,      // Japanese DOS code page 932 ("windows-31j")
    GB_18030_2000, // Simplified Chinese code page 936 ("GBK")
    DOSLatin1,     // code page 850 ("IBM850")
    WindowsLatin1, // code page 1252
    ISOLatin1,
    UTF16,
    JapaneseEUC, // "EUC-JP"
};

// Conversions between text and bytes in an encoding.
class TextCodec {
public:
    // Strict: nullopt when the bytes are not valid in the encoding.
    static std::optional<QString> decode(const QByteArray& bytes, StringEncoding encoding);
    // Strict: nullopt when a character cannot be represented.
    static std::optional<QByteArray> encode(const QString& text, StringEncoding encoding);
    // Lossy: characters the encoding cannot hold become its substitute ("?").
    static QByteArray encodeLossy(const QString& text, StringEncoding encoding);
    // The byte length of the lossy encoding.
    static qsizetype lengthByBytes(const QString& text, StringEncoding encoding);
    // The name the converter knows the encoding by ("UTF-8", "windows-31j", ...).
    static QByteArray encodingName(StringEncoding encoding);
};

} // namespace Platform
