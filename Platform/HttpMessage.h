#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <utility>
#include <vector>

namespace Platform {

// One HTTP/1.0 request message: method, URL, header fields in the order they were first set,
// and a body. The message is sent exactly as built: the fields set by the caller, then
// "Host" last; nothing else is added (a body gets "Content-Length" only if the caller sets it).
class HttpMessage {
public:
    HttpMessage(const QString& method, const QUrl& url);

    const QString& method() const { return m_method; }
    const QUrl& url() const { return m_url; }
    const QByteArray& body() const { return m_body; }

    void setBody(const QByteArray& body) { m_body = body; }
    // A second call with the same name (compared without case) replaces the value in place.
    // A name or value holding a line break would split the head: it is refused and logged.
    void setHeader(const QString& name, const QString& value);

    // The request line, the header fields and the empty line. Through a proxy the request
    // line carries the absolute URI.
    QByteArray head(bool absoluteUri) const;
    // The head (origin form) followed by the body.
    QByteArray serialized() const;

    // The value of "Host": the URL's host (ASCII form; IPv6 in brackets, without a zone) and its
    // port when the URL names one.
    QByteArray hostField() const;

private:
    QByteArray requestTarget(bool absoluteUri) const;

    QString m_method;
    QUrl m_url;
    std::vector<std::pair<QString, QString>> m_headers;
    QByteArray m_body;
};

} // namespace Platform
