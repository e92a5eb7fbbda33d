// Application endpoint messages: the frame check, the binary property-list decoder and the
// command a message describes, then the accepted command written back and read again.
#include "Platform/EndpointMessage.h"
#include "Platform/ScriptCommand.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Platform;
    constexpr qint64 kMaxBodyBytes = 1024 * 1024;
    const QByteArray received(reinterpret_cast<const char*>(data), qsizetype(size));
    qsizetype frameBytes = 0;
    if (EndpointMessage::check(received, kMaxBodyBytes, &frameBytes) != EndpointMessage::State::Complete)
        return 0;
    const std::optional<PlistDict> message = EndpointMessage::decode(received.left(frameBytes));
    if (!message)
        return 0;
    QString error;
    const std::optional<ScriptCommand> command = ScriptCommand::fromMessage(*message, &error);
    if (!command)
        return 0;
    const std::optional<PlistDict> again = EndpointMessage::decode(EndpointMessage::frame(command->toMessage()));
    if (!again || ScriptCommand::fromMessage(*again, &error) != command)
        __builtin_trap();
    return 0;
}
