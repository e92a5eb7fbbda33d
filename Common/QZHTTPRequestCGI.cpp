// The print server's CGI transport: URL, command bodies, fixed headers, proxy choice and replies.
#include "Common/QZHTTPRequest.h"

#include "Common/AppPreference.h"
#include "Common/StringExtensions.h"
#include "FernLoft/DestinationInfo.h"
#include "Platform/Log.h"
#include "Platform/ServerUrl.h"
#include "Platform/SystemProxySettings.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kHttpStatusOk = 200;
// Host names are compared by at most their first four labels, IPv6 addresses by eight groups.
constexpr int kMaxHostLabels = 4;
constexpr int kIPv6Groups = 8;
constexpr quint64 kMaxGroupValue = 0xFFFFFFFFu;

// Splits off at most maxPieces pieces at the separator; the non-empty rest becomes the last
// piece only when something was split off before it.
QStringList splitPieces(const QString& text, QChar separator, int maxPieces)
{
    QStringList pieces;
    qsizetype pos = 0;
    while (pieces.size() < maxPieces) {
        const qsizetype next = text.indexOf(separator, pos);
        if (next < 0) {
            const QString rest = text.mid(pos);
            if (!rest.isEmpty() && !pieces.isEmpty())
                pieces.append(rest);
            break;
        }
        pieces.append(text.mid(pos, next - pos));
        pos = next + 1;
    }
    return pieces;
}

int countIPv6Groups(const QString& address)
{
    int groups = (!address.isEmpty() && address.front() != u':') ? 1 : 0;
    for (qsizetype i = 0; i + 1 < address.size(); ++i) {
        if (address[i] == u':' && address[i + 1] != u':')
            ++groups;
    }
    return groups;
}

// Lines end at LF, CR or CR LF (the line includes its end); one trailing LF is dropped, so a
// CR before it stays part of the line.
QStringList replyLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
            ++end;
        QString line = text.mid(start, end - start + 1);
        if (line.endsWith(u'\n'))
            line.chop(1);
        lines.append(line);
        start = end + 1;
    }
    return lines;
}

} // namespace

std::optional<QUrl> QZHTTPRequest::fernQuillCgiUrl(const QString& address, const DestinationInfo* /*param*/)
{
    const QString path =
        QString::fromLatin1(PrintServerProtocol::kCgiDirectory) + QString::fromLatin1(PrintServerProtocol::kCgiProgram);
    return Platform::ServerUrl::httpUrl(address, path);
}

QString QZHTTPRequest::commandString(const QString& command, int version)
{
    return QString::fromLatin1(PrintServerProtocol::kProtocol) + u'=' + QString::number(version) + u'&' +
           QString::fromLatin1(PrintServerProtocol::kCommand) + u'=' + command + u'&';
}

void QZHTTPRequest::_setMavoHeader(quint32 length)
{
    if (length > 0)
        setHeader(u"Content-Length"_s, QString::number(length));
    setHeader(u"Content-Type"_s, u"application/x-www-form-urlencoded"_s);
    setHeader(u"Pragma"_s, u"No-cache"_s);
    setHeader(u"X-QORA-Language"_s, u"Japanese"_s);
}

std::optional<QByteArray> QZHTTPRequest::_sendRequestByData(const QByteArray& body, const QString& method,
                                                            const QUrl& url, const DestinationInfo* param, int* errType)
{
    const std::unique_ptr<QZHTTPRequest> request = QZHTTPRequest::request(method, url);
    if (!request)
        return std::nullopt;
    if (!body.isEmpty())
        request->setBody(body);
    request->_setMavoHeader(quint32(body.size()));
    request->createStream();
    if (param && param->isUseProxy())
        request->setProxy(param->proxyHost(), param->proxyPort());
    proxySetting(*request, url);
    if (!request->openStream(errType))
        return std::nullopt;
    std::optional<QByteArray> reply = request->readResponse(errType);
    if (!reply || request->responseStatusCode() != kHttpStatusOk)
        return std::nullopt;
    return reply;
}

std::optional<Platform::PlistDict> QZHTTPRequest::sendRequestByData(const QByteArray& body, const QUrl& url,
                                                                    const DestinationInfo* param, int* errType)
{
    const std::optional<QByteArray> reply = _sendRequestByData(body, u"POST"_s, url, param, errType);
    if (!reply)
        return std::nullopt;
    // The reply is percent-encoded ASCII; anything that is not even UTF-8 reads as no keys.
    if (!Platform::TextCodec::decode(*reply, Platform::StringEncoding::UTF8))
        return Platform::PlistDict();
    return _parseResult(*reply);
}

std::optional<Platform::PlistDict> QZHTTPRequest::sendRequest(const QString& body, const QUrl& url,
                                                              const DestinationInfo* param, int* errType)
{
    const auto encoding = AppPreference::sharedInstance().stringEncodingForServer();
    const std::optional<QByteArray> bytes = Platform::TextCodec::encode(body, encoding);
    if (!bytes) {
        Platform::Log::line(u"##### sendRequest: the request holds characters the server encoding cannot hold"_s);
        return std::nullopt;
    }
    return sendRequestByData(*bytes, url, param, errType);
}

Platform::PlistDict QZHTTPRequest::_parseResult(const QByteArray& reply)
{
    const auto encoding = AppPreference::sharedInstance().stringEncodingForServer();
    Platform::PlistDict result;
    const std::optional<QString> text = Platform::TextCodec::decode(reply, encoding);
    if (!text)
        return result;
    for (const QString& line : replyLines(*text)) {
        qsizetype keyStart = 0;
        while (keyStart < line.size() && line[keyStart].isSpace())
            ++keyStart;
        const qsizetype equals = line.indexOf(u'=', keyStart);
        if (equals <= keyStart)
            continue;
        // Values are decoded only now, so that an encoded line end or "=" stays inside its value.
        result.insert(line.mid(keyStart, equals - keyStart), urlDecodedString(line.mid(equals + 1), encoding));
    }
    return result;
}

QString QZHTTPRequest::hostForExceptions(const QUrl& url)
{
    const QString text = url.toString();
    const qsizetype slashes = text.indexOf(u"//"_s);
    if (slashes < 0)
        return QString();
    const qsizetype start = slashes + 2;
    const qsizetype end = text.indexOf(u'/', start);
    const QString authority = text.mid(start, end < 0 ? -1 : end - start);
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        return ip6Normalization(authority.mid(1, close < 0 ? -1 : close - 1));
    }
    return authority.left(authority.indexOf(u':'));
}

QStringList QZHTTPRequest::hostPieces(const QString& host, QChar* separator)
{
    QStringList pieces = splitPieces(host, u'.', kMaxHostLabels);
    *separator = u'.';
    if (pieces.isEmpty()) {
        pieces = splitPieces(host, u':', kIPv6Groups);
        *separator = u':';
    }
    return pieces;
}

bool QZHTTPRequest::exceptionMatches(const QString& entry, const QStringList& hostPieces, QChar separator)
{
    const QString normalized = entry.contains(u':') ? ip6Normalization(entry) : entry;
    const auto matchesAt = [&](const QString& piece, qsizetype index) {
        return piece == u"*"_s || (index < hostPieces.size() && piece == hostPieces[index]);
    };
    qsizetype index = 0;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype next = normalized.indexOf(separator, pos);
        if (next < 0) {
            const QString last = normalized.mid(pos);
            return index > 0 && !last.isEmpty() && matchesAt(last, index);
        }
        if (!matchesAt(normalized.mid(pos, next - pos), index))
            return false;
        ++index;
        pos = next + 1;
    }
}

void QZHTTPRequest::proxySetting(QZHTTPRequest& request, const QUrl& url)
{
    const Platform::SystemProxySettings settings = Platform::SystemProxySettings::current();
    if (!settings.enabled)
        return;
    QChar separator;
    const QStringList pieces = hostPieces(hostForExceptions(url), &separator);
    for (const QString& entry : settings.exceptions) {
        if (exceptionMatches(entry, pieces, separator))
            return;
    }
    request.setProxy(settings.host, settings.port);
}

QString QZHTTPRequest::convertTo4Digit(const QString& group)
{
    if (group.isNull())
        return QString();
    quint64 value = 0;
    for (const QChar c : group) {
        const int digit = QByteArrayView("0123456789abcdef").indexOf(char(c.toLower().toLatin1()));
        if (digit < 0 || c.unicode() > 0x7f)
            break;
        value = std::min<quint64>(value * 16 + quint64(digit), kMaxGroupValue);
    }
    return QString::number(value, 16).rightJustified(4, u'0');
}

QString QZHTTPRequest::ip6Normalization(const QString& address)
{
    const int counted = countIPv6Groups(address);
    QString result;
    int groups = 0;
    bool gapFilled = false;
    qsizetype pos = 0;
    while (groups < kIPv6Groups) {
        const qsizetype next = address.indexOf(u':', pos);
        if (next < 0)
            break;
        const QString piece = address.mid(pos, next - pos);
        if (!piece.isEmpty()) {
            result += convertTo4Digit(piece) + u':';
            ++groups;
        } else if (!gapFilled) {
            gapFilled = true;
            const int zeros = counted == 0 ? kIPv6Groups : kIPv6Groups - counted;
            for (int i = 0; i < zeros && groups < kIPv6Groups; ++i) {
                result += u"0000"_s;
                if (++groups < kIPv6Groups)
                    result += u':';
            }
        }
        pos = next + 1;
    }
    if (groups < kIPv6Groups && pos < address.size())
        result += convertTo4Digit(address.mid(pos));
    return result;
}
