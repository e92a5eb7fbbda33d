/*
 * Turns address text into a checked host and port and builds http URLs from them. Both httpUrl
 * overloads go through parse, which rejects bad hosts and ports, and then makeUrl, where QUrl
 * judges the assembled text. A failure at either stage comes back as nullopt.
 */
#include "Platform/ServerUrl.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

constexpr int kMaxPort = 65535;

bool holdsForbiddenCharacter(const QString& host)
{
    for (const QChar c : host) {
        if (c == u'/' || c == u'?' || c == u'#' || c == u'@' || c == u'[' || c == u']' || c.isSpace())
            return true;
    }
    return false;
}

std::optional<int> portFromDigits(const QString& digits)
{
    bool ok = false;
    // toInt also clears ok when the digits overflow an int, so they are refused like 0 or 65536.
    const int port = digits.toInt(&ok);
    if (!ok || port < 1 || port > kMaxPort)
        return std::nullopt;
    return port;
}

} // namespace

std::optional<ServerUrl::Address> ServerUrl::parse(const QString& address)
{
    static const QRegularExpression hostAndPort(u"^([^:\\[\\]]+):([0-9]+)$"_s);
    // The port is optional after brackets; the brackets hold an IPv6 literal and nothing else.
    static const QRegularExpression bracketed(u"^\\[([^\\[\\]]*:[^\\[\\]]*)\\](?::([0-9]+))?$"_s);

    Address result;
    QString portDigits;
    if (const auto m = hostAndPort.match(address); m.hasMatch()) {
        result.host = m.captured(1);
        portDigits = m.captured(2);
    } else if (const auto b = bracketed.match(address); b.hasMatch()) {
        result.host = b.captured(1);
        result.isIPv6 = true;
        portDigits = b.captured(2);
    } else {
        // Unbracketed text with several colons lands here: "::1" is taken whole as an IPv6 host,
        // while "name:631" already matched as host and port.
        result.host = address;
        result.isIPv6 = address.contains(u':');
    }
    if (result.host.isEmpty() || holdsForbiddenCharacter(result.host))
        return std::nullopt;
    if (!portDigits.isEmpty()) {
        result.port = portFromDigits(portDigits);
        if (!result.port)
            return std::nullopt;
    }
    return result;
}

QString ServerUrl::authorityHost(const Address& address)
{
    if (!address.isIPv6)
        return address.host;
    // For example, "fe80::1%en0" becomes "[fe80::1%25en0]"; replace works in place, so it runs on
    // a copy.
    return u'[' + QString(address.host).replace(u'%', u"%25"_s) + u']';
}

std::optional<QUrl> ServerUrl::makeUrl(const Address& address, const QString& path)
{
    QString text = u"http://"_s + authorityHost(address);
    if (address.port)
        text += u':' + QString::number(*address.port);
    // The path is joined as it stands, so it needs its leading "/": "name" with "jobs" would read
    // as the host "namejobs".
    text += path;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QUrl> ServerUrl::httpUrl(const QString& address, const QString& path)
{
    const auto parsed = parse(address);
    if (!parsed)
        return std::nullopt;
    return makeUrl(*parsed, path);
}

std::optional<QUrl> ServerUrl::httpUrl(const QString& address, int port, const QString& path)
{
    // A port in the address is still checked before it is replaced: "name:631" with 8080 gives
    // port 8080, but "name:0" gives no URL.
    auto parsed = parse(address);
    if (!parsed || port < 1 || port > kMaxPort)
        return std::nullopt;
    parsed->port = port;
    return makeUrl(*parsed, path);
}

} // namespace Platform
