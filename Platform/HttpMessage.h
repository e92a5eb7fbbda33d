#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QtGlobal>
#include <utility>
#include <vector>

class QIODevice;

namespace Platform {

// A byte range of an open file that follows a body's bytes on the wire. It is read in bounded
// slices while it is written, so that a large range is never held in memory. The device stays
// the caller's; it is read on the sending thread.
struct HttpFileRange {
    QIODevice* device = nullptr;
    qint64 offset = 0;
    qint64 length = 0;
};

// One HTTP/1.0 request message: method, URL, header fields in the order they were first set,
// and a body: bytes, optionally followed by a range of a file. The message is sent exactly as
// built: the fields set by the caller, then "Host" last; nothing else is added (a body gets
// "Content-Length" only if the caller sets it).
class HttpMessage {
public:
    HttpMessage(const QString& method, const QUrl& url);

    const QString& method() const { return m_method; }
    const QUrl& url() const { return m_url; }
    const QByteArray& body() const { return m_body; }
    const HttpFileRange& bodyFileRange() const { return m_range; }
    // The bytes and the file range together.
    qint64 bodyLength() const { return m_body.size() + m_range.length; }

    void setBody(const QByteArray& body) { m_body = body; }
    // The range goes out after the body's bytes; a range without a device or of no length is none.
    void setBodyFileRange(const HttpFileRange& range);
    // A second call with the same name (compared without case) replaces the value in place.
    // A name or value holding a line break would split the head: it is refused and logged.
    void setHeader(const QString& name, const QString& value);

    // The request line, the header fields and the empty line. Through a proxy the request
    // line carries the absolute URI.
    QByteArray head(bool absoluteUri) const;
    // The head (origin form) followed by the body's bytes (a file range is not read).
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
    HttpFileRange m_range;
};

} // namespace Platform
