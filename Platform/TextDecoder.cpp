#include "Platform/TextDecoder.h"

namespace Platform {

namespace {

constexpr auto kFlags = QStringConverter::Flag::Stateless;

QStringDecoder decoderFor(StringEncoding encoding)
{
    switch (encoding) {
    case StringEncoding::UTF8:
        return QStringDecoder(QStringConverter::Utf8, kFlags);
    case StringEncoding::UTF16:
        return QStringDecoder(QStringConverter::Utf16, kFlags);
    default:
        return QStringDecoder(TextCodec::encodingName(encoding).constData(), kFlags);
    }
}

} // namespace

TextDecoder::TextDecoder(StringEncoding encoding) : m_encoding(encoding), m_decoder(decoderFor(encoding)) {}

// A stateless decoder ends every call with nothing kept, but its error count only grows (and
// resetting the state of a converter of the system's library keeps it), so a decoder that met an
// error is replaced by a fresh one.
std::optional<QString> TextDecoder::decode(QByteArrayView bytes)
{
    if (!m_decoder.isValid())
        return std::nullopt;
    QString text = m_decoder.decode(bytes);
    if (!m_decoder.hasError())
        return text;
    m_decoder = decoderFor(m_encoding);
    return std::nullopt;
}

} // namespace Platform
