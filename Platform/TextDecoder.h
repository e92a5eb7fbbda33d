#pragma once

#include "Platform/TextCodec.h"

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <optional>

namespace Platform {

// A strict decoder for one encoding that is made once and used for many pieces of text: each
// call stands alone, so a sequence cut off at the end of a piece is an error, never kept for the
// next one.
class TextDecoder {
public:
    explicit TextDecoder(StringEncoding encoding);

    // nullopt when the bytes are not valid in the encoding (or the encoding is unknown).
    std::optional<QString> decode(QByteArrayView bytes);

private:
    StringEncoding m_encoding;
    QStringDecoder m_decoder;
};

} // namespace Platform
