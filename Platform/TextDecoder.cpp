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

TextDecoder::TextDecoder(StringEncoding encoding) : m_decoder(decoderFor(encoding)) {}

std::optional<QString> TextDecoder::decode(QByteArrayView bytes)
{
    if (!m_decoder.isValid())
        return std::nullopt;
    m_decoder.resetState();
    QString text = m_decoder.decode(bytes);
    if (m_decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace Platform
