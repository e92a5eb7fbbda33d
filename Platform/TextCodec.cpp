#include "Platform/TextCodec.h"

#include "Platform/TextDecoder.h"

#include <QHash>
#include <QStringEncoder>

namespace Platform {

namespace {

// Decoding is stateless (TextDecoder). Encoding is not: Qt's own Latin-1 encoder does not report what it
// cannot encode when stateless; the one case a stateful encoder keeps back, a high surrogate at
// the end, is refused before encoding.
constexpr auto EncoderFlags = QStringConverter::Flag::Default;

QStringEncoder encoderFor(StringEncoding encoding)
{
    switch (encoding) {
    case StringEncoding::UTF8:
        return QStringEncoder(QStringConverter::Utf8, EncoderFlags);
    case StringEncoding::UTF16:
        return QStringEncoder(QStringConverter::Utf16, EncoderFlags);
    default:
        return QStringEncoder(TextCodec::encodingName(encoding).constData(), EncoderFlags);
    }
}

// A surrogate without its partner is not a character; no encoding holds it.
bool hasUnpairedSurrogate(QStringView text)
{
    for (qsizetype pos = 0; pos < text.size(); ++pos) {
        const QChar c = text.at(pos);
        if (c.isHighSurrogate() && pos + 1 < text.size() && text.at(pos + 1).isLowSurrogate())
            ++pos;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

std::optional<QByteArray> encodeStrict(QStringView text, StringEncoding encoding)
{
    if (hasUnpairedSurrogate(text))
        return std::nullopt;
    QStringEncoder encoder = encoderFor(encoding);
    if (!encoder.isValid())
        return std::nullopt;
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

qsizetype codePointLength(QStringView text, qsizetype pos)
{
    const bool pair = pos + 1 < text.size() && text.at(pos).isHighSurrogate() && text.at(pos + 1).isLowSurrogate();
    return pair ? 2 : 1;
}

} // namespace

std::optional<QString> TextCodec::decode(const QByteArray& bytes, StringEncoding encoding)
{
    return TextDecoder(encoding).decode(bytes);
}

std::optional<QByteArray> TextCodec::encode(const QString& text, StringEncoding encoding)
{
    return encodeStrict(text, encoding);
}

// The converters write their own substitute (two bytes, 0xFC 0xFC, in code page 932, and one
// per UTF-16 unit in others), so each character that fails is replaced here by one "?".
QByteArray TextCodec::encodeLossy(const QString& text, StringEncoding encoding)
{
    if (std::optional<QByteArray> whole = encodeStrict(text, encoding))
        return *whole;
    QByteArray bytes;
    QHash<QStringView, QByteArray> known;
    for (qsizetype pos = 0; pos < text.size();) {
        const QStringView character = QStringView(text).mid(pos, codePointLength(text, pos));
        pos += character.size();
        auto found = known.constFind(character);
        if (found == known.constEnd())
            found = known.insert(character, encodeStrict(character, encoding).value_or(QByteArrayLiteral("?")));
        bytes += *found;
    }
    return bytes;
}

qsizetype TextCodec::lengthByBytes(const QString& text, StringEncoding encoding)
{
    return encodeLossy(text, encoding).size();
}

QByteArray TextCodec::encodingName(StringEncoding encoding)
{
    switch (encoding) {
    case StringEncoding::UTF8:
        return QByteArrayLiteral("UTF-8");
    case StringEncoding::ASCII:
        return QByteArrayLiteral("US-ASCII");
    case StringEncoding::MacRoman:
        return QByteArrayLiteral("macintosh");
    case StringEncoding::ShiftJIS:
        return QByteArrayLiteral("windows-31j");
    case StringEncoding::GB_18030_2000:
        return QByteArrayLiteral("GBK");
    case StringEncoding::DOSLatin1:
        return QByteArrayLiteral("IBM850");
    case StringEncoding::WindowsLatin1:
        return QByteArrayLiteral("windows-1252");
    case StringEncoding::ISOLatin1:
        return QByteArrayLiteral("ISO-8859-1");
    case StringEncoding::UTF16:
        return QByteArrayLiteral("UTF-16");
    case StringEncoding::JapaneseEUC:
        return QByteArrayLiteral("EUC-JP");
    }
    return {};
}

} // namespace Platform
