#pragma once

#include <QByteArray>
#include <QHash>
#include <optional>

// The parts of a CGI request the simulator reads: its head, and the key=value pairs of a form
// body. Pure parsing, so that it is tested and fuzzed without a socket.
struct CgiRequest {
    QByteArray method;
    QByteArray path; // an absolute URI's authority removed
    bool http11 = false;
    bool keepAlive = false;
    qint64 contentLength = 0;

    // The head's lines up to the empty line; nullopt when its request line is no HTTP/1.x request
    // or its "Content-Length" is no count.
    static std::optional<CgiRequest> parseHead(const QByteArray& head);
    // Adds the "&"-separated key=value pairs of the text, each value percent-decoded; pairs
    // without a key are skipped.
    static void addFormParameters(const QByteArray& text, QHash<QByteArray, QByteArray>& parameters);
};
