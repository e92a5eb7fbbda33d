#include "CgiRequest.h"

#include <QList>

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
            request.keepAlive = value.toLower() == "keep-alive" || (request.http11 && value.toLower() != "close");
        }
    }
    return request;
}

void CgiRequest::addFormParameters(const QByteArray& text, QHash<QByteArray, QByteArray>& parameters)
{
    for (const QByteArray& pair : text.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals > 0)
            parameters.insert(pair.left(equals), QByteArray::fromPercentEncoding(pair.mid(equals + 1)));
    }
}
