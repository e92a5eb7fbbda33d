#pragma once

#include <QByteArray>
#include <QHash>
#include <optional>

// The parts of a CGI request the simulator reads: its head, and the key=value pairs of a form
// body. Pure parsing, so that it is tested and fuzzed without a socket.
struct CgiRequest {
    // A head longer than this, or the text of a form body longer than that, is refused (and
    // settles a request's command as none).
    static constexpr qsizetype kMaxHeadBytes = 64 * 1024;
    static constexpr qsizetype kMaxFormTextBytes = 4 * 1024 * 1024;

    // Where a request's command is settled.
    struct Command {
        QByteArray name;   // percent-decoded; empty when the request names none
        qsizetype end = 0; // the request's length up to the end of the name
    };

    QByteArray method;
    QByteArray path; // an absolute URI's authority removed
    bool http11 = false;
    bool keepAlive = false;
    qint64 contentLength = 0;

    // The head's lines up to the empty line; nullopt when its request line is no HTTP/1.x request
    // or its "Content-Length" is no count.
    static std::optional<CgiRequest> parseHead(const QByteArray& head);
    // The command of a request read from its first bytes: the value of the first "X_COMMAND"
    // pair of its body, once the "&" after it, the form text's end (an FQ_IMAGE's "X_FILEDATA="
    // or the body's end) or a limit has come; nullopt while more bytes could still tell. A head
    // that is no request and a form text without the pair settle on no command.
    static std::optional<Command> peekCommand(const QByteArray& start);
    // Adds the "&"-separated key=value pairs of the text, each value percent-decoded; pairs
    // without a key are skipped.
    static void addFormParameters(const QByteArray& text, QHash<QByteArray, QByteArray>& parameters);
};
