/*
 * Turns dictionaries into length-prefixed binary property lists and back. A receiver calls check()
 * as bytes arrive, cuts the buffer at the frame length it reports and gives exactly that to
 * decode().
 */
#include "Platform/EndpointMessage.h"

#include "Platform/PropertyList.h"

#include <QtEndian>

namespace Platform {

namespace {

constexpr char kBinaryPlistMagic[] = "bplist00";

} // namespace

QByteArray EndpointMessage::frame(const PlistDict& message)
{
    const QByteArray body = PropertyList::write(message, PropertyList::Format::Binary);
    // The prefix has 32 bits, so a longer body could not state its length.
    if (body.isEmpty() || body.size() > qsizetype(UINT32_MAX))
        return {};
    QByteArray framed(kLengthBytes, Qt::Uninitialized);
    qToBigEndian(quint32(body.size()), framed.data());
    return framed + body;
}

EndpointMessage::State EndpointMessage::check(const QByteArray& received, qint64 maxBodyBytes, qsizetype* frameBytes)
{
    if (received.size() < kLengthBytes)
        return State::Incomplete;
    const quint32 length = qFromBigEndian<quint32>(received.constData());
    // Judged from the prefix alone, so an oversized message is turned down before its body is
    // gathered.
    if (qint64(length) > maxBodyBytes)
        return State::TooLarge;
    if (received.size() < kLengthBytes + qsizetype(length))
        return State::Incomplete;
    if (frameBytes)
        *frameBytes = kLengthBytes + qsizetype(length);
    return State::Complete;
}

std::optional<PlistDict> EndpointMessage::decode(const QByteArray& frameBytes)
{
    qsizetype length = 0;
    // The frame must fill the buffer exactly: 10 bytes with a prefix of 5 make a frame of 9 and
    // are refused.
    if (check(frameBytes, frameBytes.size(), &length) != State::Complete || length != frameBytes.size())
        return std::nullopt;
    const QByteArray body = frameBytes.mid(kLengthBytes);
    if (!body.startsWith(kBinaryPlistMagic))
        return std::nullopt;
    std::optional<PlistValue> value = PropertyList::read(body);
    if (!value || !value->isDict())
        return std::nullopt;
    return value->toDict();
}

} // namespace Platform
