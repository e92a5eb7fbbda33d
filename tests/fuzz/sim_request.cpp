#include "FuzzSupport.h"

#include "CgiRequest.h"

// The print-server simulator's reading of a request: the head, then the form body, and where
// the command is settled in the request's first bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const QByteArray input = FuzzSupport::bytes(data, size);
    const qsizetype end = input.indexOf("\r\n\r\n");
    (void)CgiRequest::parseHead(end < 0 ? input : input.left(end + 2));
    QHash<QByteArray, QByteArray> parameters;
    CgiRequest::addFormParameters(end < 0 ? QByteArray() : input.mid(end + 4), parameters);
    // Every prefix, as the bytes arrive; a settled command stays settled and lies inside the request.
    std::optional<CgiRequest::Command> settled;
    for (qsizetype length = 0; length <= input.size() && length <= 4096; ++length) {
        const std::optional<CgiRequest::Command> command = CgiRequest::peekCommand(input.left(length));
        if (settled && (!command || command->name != settled->name || command->end != settled->end))
            __builtin_trap();
        if (command && (command->end < 0 || command->end > length))
            __builtin_trap();
        settled = command;
    }
    return 0;
}
