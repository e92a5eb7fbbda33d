#pragma once

#include "Platform/PlistValue.h"

#include <QByteArray>
#include <optional>

namespace Platform {

// The framing of the application endpoint: a message is a 4-byte big-endian length followed
// by that many bytes of a binary property list whose root is a dictionary.
class EndpointMessage {
public:
    static constexpr qsizetype kLengthBytes = 4;

    // The framed message; empty when the dictionary has no property-list form.
    static QByteArray frame(const PlistDict& message);

    enum class State { Incomplete, Complete, TooLarge };
    // Where the bytes received so far stand against a cap on the property-list length. On
    // Complete, *frameBytes is the length of the whole frame (prefix and body).
    static State check(const QByteArray& received, qint64 maxBodyBytes, qsizetype* frameBytes);

    // The dictionary of one complete frame; nullopt when the body is no binary property list
    // or its root is no dictionary.
    static std::optional<PlistDict> decode(const QByteArray& frameBytes);
};

} // namespace Platform
