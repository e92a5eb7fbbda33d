/*
 * Builds the bytes of an HTTP/1.0 request from a method, a URL and stored header fields. The head
 * joins the request line, the fields and a Host line computed from the URL, and serialized puts
 * the in-memory body behind it. Header text is checked when it is set, so head writes the fields
 * without looking at them again.
 */
#include "Platform/HttpMessage.h"

#include "Platform/Log.h"

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

bool holdsLineBreak(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

} // namespace

HttpMessage::HttpMessage(const QString& method, const QUrl& url) : m_method(method), m_url(url) {}

void HttpMessage::setHeader(const QString& name, const QString& value)
{
    if (name.isEmpty() || holdsLineBreak(name) || holdsLineBreak(value)) {
        Log::line(u"##### setHeader: refused a header field holding a line break"_s);
        return;
    }
    for (auto& field : m_headers) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0) {
            field.second = value;
            return;
        }
    }
    m_headers.emplace_back(name, value);
}

void HttpMessage::setBodyFileRange(const HttpFileRange& range)
{
    // Storing the default range keeps the length at 0 when there is no device, so bodyLength
    // counts no bytes that cannot be sent.
    m_range = range.device && range.length > 0 ? range : HttpFileRange();
}

QByteArray HttpMessage::hostField() const
{
    // Encoded, so that an internationalised name goes out in its ASCII form.
    QString host = m_url.host(QUrl::FullyEncoded);
    // A colon in the host means an IPv6 address: fe80::1%25eth0 becomes [fe80::1]. Without a zone
    // indexOf gives -1, and left(-1) returns the whole text.
    if (host.contains(u':'))
        host = u'[' + host.left(host.indexOf(u'%')) + u']';
    if (m_url.port() >= 0)
        host += u':' + QString::number(m_url.port());
    return host.toLatin1();
}

QByteArray HttpMessage::requestTarget(bool absoluteUri) const
{
    if (absoluteUri)
        return m_url.toEncoded(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    QByteArray target = m_url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (m_url.hasQuery())
        target += '?' + m_url.query(QUrl::FullyEncoded).toLatin1();
    return target;
}

QByteArray HttpMessage::head(bool absoluteUri) const
{
    QByteArray head = m_method.toLatin1() + ' ' + requestTarget(absoluteUri) + " HTTP/1.0\r\n";
    for (const auto& [name, value] : m_headers)
        head += name.toLatin1() + ": " + value.toUtf8() + "\r\n";
    head += "Host: " + hostField() + "\r\n\r\n";
    return head;
}

QByteArray HttpMessage::serialized() const
{
    return head(false) + m_body;
}

} // namespace Platform
