/*
 * Reads a request from bytes alone and keeps no state between calls. peekCommand is meant for a
 * growing prefix: it finds the head's end, has parseHead check the head, then searches the body's
 * text for the command. An empty result means a refused head from parseHead, but a need for more
 * bytes from peekCommand.
 */
#include "CgiRequest.h"

#include "Common/PrintServerProtocol.h"

#include <QList>

namespace Protocol = PrintServerProtocol;

std::optional<CgiRequest> CgiRequest::parseHead(const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1."))
        return std::nullopt;
    CgiRequest request;
    request.method = requestLine[0];
    request.path = requestLine[1];
    // Through a proxy the target is an absolute URI: the path follows its authority.
    if (request.path.startsWith("http://")) {
        // Searching from 7 skips the scheme's own slashes; a target that ends with its authority
        // becomes "/".
        const qsizetype slash = request.path.indexOf('/', 7);
        request.path = slash < 0 ? QByteArray("/") : request.path.mid(slash);
    }
    request.http11 = requestLine[2] == "HTTP/1.1";
    request.keepAlive = request.http11;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        if (name == "content-length") {
            bool ok = false;
            request.contentLength = value.toLongLong(&ok);
            if (!ok || request.contentLength < 0)
                return std::nullopt;
        } else if (name == "connection") {
            // HTTP/1.1 stays open unless told "close"; HTTP/1.0 closes unless told "keep-alive".
            request.keepAlive = value.toLower() == "keep-alive" || (request.http11 && value.toLower() != "close");
        }
    }
    return request;
}

std::optional<CgiRequest::Command> CgiRequest::peekCommand(const QByteArray& start)
{
    // Only bytes within the limits are looked at, so that what is settled stays settled.
    const qsizetype headLimit = kMaxHeadBytes + 4;
    // The four extra bytes let a head of exactly 65536 bytes still be found with its blank line.
    const qsizetype headEnd = start.left(headLimit).indexOf("\r\n\r\n");
    if (headEnd < 0)
        return start.size() >= headLimit ? std::optional(Command{{}, headLimit}) : std::nullopt;
    const qsizetype bodyStart = headEnd + 4;
    const std::optional<CgiRequest> head = parseHead(start.left(bodyStart));
    if (!head)
        return Command{{}, bodyStart};
    // One byte past the limit is enough to settle an oversized body, so a huge "Content-Length"
    // never has to arrive in full.
    const qint64 lookedAt = std::min<qint64>(head->contentLength, kMaxFormTextBytes + 1);
    const QByteArray body = start.mid(bodyStart, qsizetype(std::min<qint64>(lookedAt, start.size())));
    const qsizetype fileData = body.indexOf(QByteArray(Protocol::kFileData) + '=');
    const QByteArray text = fileData < 0 ? body : body.left(fileData);
    const bool textEnded = fileData >= 0 || body.size() == lookedAt;
    const QByteArray key = QByteArray(Protocol::kCommand) + '=';
    qsizetype valueStart = key.size();
    if (!text.startsWith(key)) {
        // The leading "&" keeps a longer key that merely ends in the same letters from matching.
        // In "A=1&X_COMMAND=FQ_START", pair is 3 and the value starts at 3 + 1 + 10 = 14.
        const qsizetype pair = text.indexOf('&' + key);
        valueStart = pair < 0 ? -1 : pair + 1 + key.size();
    }
    if (valueStart < 0)
        return textEnded ? std::optional(Command{{}, bodyStart + text.size()}) : std::nullopt;
    qsizetype valueEnd = text.indexOf('&', valueStart);
    // Without a closing "&" the value may be cut short, as in "FQ_ST", so it is not reported yet.
    if (valueEnd < 0 && !textEnded)
        return std::nullopt;
    if (valueEnd < 0)
        valueEnd = text.size();
    return Command{QByteArray::fromPercentEncoding(text.mid(valueStart, valueEnd - valueStart)), bodyStart + valueEnd};
}

void CgiRequest::addFormParameters(const QByteArray& text, QHash<QByteArray, QByteArray>& parameters)
{
    // Splitting comes before decoding, so an encoded "&" or "=" stays inside its value. A repeated
    // key keeps its last value.
    for (const QByteArray& pair : text.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals > 0)
            parameters.insert(pair.left(equals), QByteArray::fromPercentEncoding(pair.mid(equals + 1)));
    }
}
