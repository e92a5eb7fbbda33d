// The print server's CGI transport: URL, command bodies, fixed headers, proxy choice and replies.
#include "Common/QZHTTPRequest.h"

#include "Common/AppPreference.h"
#include "Common/StringExtensions.h"
#include "FernLoft/DestinationInfo.h"
#include "Platform/Log.h"
#include "Platform/ProxyExceptions.h"
#include "Platform/ServerUrl.h"
#include "Platform/SystemProxySettings.h"

#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

constexpr int kHttpStatusOk = 200;

// Lines end at LF, CR or CR LF (the line includes its end); one trailing LF is dropped, so a
// CR before it stays part of the line.
QStringList replyLines(const QString& text)
{
    // The text "a=1" CR LF "b=2" gives two lines: "a=1" with its CR kept, then "b=2". Text that
    // ends in a line end gives no extra empty line, because start then equals the size and the
    // loop stops. An empty text gives no lines.
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        // CR LF is taken as one end by stepping onto the LF; otherwise the LF would be read as a
        // blank line of its own.
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
            ++end;
        // The length includes the end character. On a last line without one, end is the text's
        // size and mid() simply stops at the end of the text.
        QString line = text.mid(start, end - start + 1);
        if (line.endsWith(u'\n'))
            line.chop(1);
        lines.append(line);
        start = end + 1;
    }
    return lines;
}

// An encoding given by the caller wins; the application's preference is read only when there is
// none.
Platform::StringEncoding serverEncoding(const std::optional<Platform::StringEncoding>& given)
{
    return given ? *given : AppPreference::sharedInstance().stringEncodingForServer();
}

} // namespace

// The URL depends on the address alone; the destination has no part in it. The result is empty
// when httpUrl forms no URL from the address.
std::optional<QUrl> QZHTTPRequest::fernQuillCgiUrl(const QString& address, const DestinationInfo* /*param*/)
{
    const QString path =
        QString::fromLatin1(PrintServerProtocol::kCgiDirectory) + QString::fromLatin1(PrintServerProtocol::kCgiProgram);
    return Platform::ServerUrl::httpUrl(address, path);
}

// The result ends in "&" so that a caller can append further key=value pairs directly. The command
// is inserted as it stands, without percent encoding.
QString QZHTTPRequest::commandString(const QString& command, int version)
{
    return QString::fromLatin1(PrintServerProtocol::kProtocol) + u'=' + QString::number(version) + u'&' +
           QString::fromLatin1(PrintServerProtocol::kCommand) + u'=' + command + u'&';
}

void QZHTTPRequest::_setMavoHeader(quint32 length)
{
    // A request without a body gets no Content-Length from here, while the other headers are set
    // in both cases.
    if (length > 0)
        setHeader(u"Content-Length"_s, QString::number(length));
    setHeader(u"Content-Type"_s, u"application/x-www-form-urlencoded"_s);
    setHeader(u"Pragma"_s, u"No-cache"_s);
    setHeader(u"X-QORA-Language"_s, u"Japanese"_s);
}

#ifdef FERN_LAUNCHER_BUILD
// The launcher's replies are short: without limits of the caller's own they get the launcher's,
// not the shared defaults. Its destinations have no proxy of their own.
void QZHTTPRequest::_setLimitsFor(const SendOptions& options)
{
    setLimits(options.limits.value_or(launcherLimits()));
}

void QZHTTPRequest::_setDestinationProxy(const DestinationInfo*) {}
#else
void QZHTTPRequest::_setLimitsFor(const SendOptions& options)
{
    // Without limits in the options, the request keeps the ones it was created with.
    if (options.limits)
        setLimits(*options.limits);
}

void QZHTTPRequest::_setDestinationProxy(const DestinationInfo* param)
{
    // With no destination, or one whose proxy is switched off, the request is left untouched. The
    // system's proxy is considered afterwards by proxySetting, so both steps may call setProxy on
    // one request.
    if (param && param->isUseProxy())
        setProxy(param->proxyHost(), param->proxyPort());
}
#endif

// The sends of this class that are defined here all end in this method. It sets up a fresh
// request, opens it and reads the whole reply before returning. The request belongs to this call
// and is destroyed on every return path, so only the reply bytes or a failure value leave it.
Platform::TransportResult<QByteArray> QZHTTPRequest::postForReply(const QByteArray& body, const QString& method,
                                                                  const QUrl& url, const DestinationInfo* param,
                                                                  const SendOptions& options)
{
    const std::unique_ptr<QZHTTPRequest> request = QZHTTPRequest::request(method, url);
    // When no request can be made for the method and URL, the call fails with EINVAL before
    // anything is opened.
    if (!request)
        return Platform::TransportFailure{Platform::TransportFailure::Kind::BadRequest, EINVAL, 0};
    if (!body.isEmpty())
        request->setBody(body);
    request->setBodyFileRange(options.fileRange);
    request->_setLimitsFor(options);
    request->setAbortToken(options.abort);
    // The length comes from the message and not from body.size(), so this line has to stay after
    // setBody and setBodyFileRange.
    request->_setMavoHeader(quint32(request->mMessageRef->bodyLength()));
    request->createStream();
    request->_setDestinationProxy(param);
    // The typed host is passed beside the URL because the exceptions list is matched against the
    // host as the user wrote it, which the URL may no longer hold.
    proxySetting(*request, url, hostAsTyped(url, param));
    if (const std::optional<Platform::TransportFailure> failure = request->openForReply())
        return *failure;
    Platform::TransportResult<QByteArray> reply = request->readReply();
    // The status is checked only on a reply that was read; a failure from readReply is passed on
    // as it is. Only 200 counts as success: a 404 with an error page becomes BadStatus carrying
    // 404, and the page is dropped.
    if (reply && request->responseStatusCode() != kHttpStatusOk)
        return Platform::TransportFailure{Platform::TransportFailure::Kind::BadStatus, 0,
                                          request->responseStatusCode()};
    return reply;
}

Platform::TransportResult<Platform::PlistDict> QZHTTPRequest::sendCommandBytes(const QByteArray& body, const QUrl& url,
                                                                               const DestinationInfo* param,
                                                                               const SendOptions& options)
{
    // A failed transport and an unreadable reply end differently: the first returns a failure, the
    // second a successful empty dictionary. A caller that needs certain keys has to check for
    // them.
    const Platform::TransportResult<QByteArray> reply = postForReply(body, u"POST"_s, url, param, options);
    if (!reply)
        return reply.failure();
    // The reply is percent-encoded ASCII; anything that is not even UTF-8 reads as no keys.
    if (!Platform::TextCodec::decode(*reply, Platform::StringEncoding::UTF8))
        return Platform::PlistDict();
    // The encoding may still be unset here when the caller sent ready-made bytes; _parseResult
    // then falls back to the preference.
    return _parseResult(*reply, options.encoding);
}

// Encoding is strict: one character outside the encoding refuses the whole body with EILSEQ, and
// nothing is sent. This differs from urlEncodedString, which puts a substitute in its place.
Platform::TransportResult<QByteArray> QZHTTPRequest::encodedBody(const QString& body, Platform::StringEncoding encoding)
{
    const std::optional<QByteArray> bytes = Platform::TextCodec::encode(body, encoding);
    if (!bytes) {
        Platform::Log::line(logPrefix() +
                            u"sendRequest: the request holds characters the server encoding cannot hold"_s);
        return Platform::TransportFailure{Platform::TransportFailure::Kind::BadRequest, EILSEQ, 0};
    }
    return *bytes;
}

Platform::TransportResult<Platform::PlistDict> QZHTTPRequest::sendCommandText(const QString& body, const QUrl& url,
                                                                              const DestinationInfo* param,
                                                                              const SendOptions& options)
{
    // The encoding is settled once and stored in a copy of the options, so the body and the reply
    // use the same one even if the preference changes while the request is under way.
    SendOptions encoded = options;
    encoded.encoding = serverEncoding(options.encoding);
    const Platform::TransportResult<QByteArray> bytes = encodedBody(body, *encoded.encoding);
    if (!bytes)
        return bytes.failure();
    return sendCommandBytes(*bytes, url, param, encoded);
}

std::optional<QByteArray> QZHTTPRequest::_sendRequestByData(const QByteArray& body, const QString& method,
                                                            const QUrl& url, const DestinationInfo* param, int* errType,
                                                            const SendOptions& options)
{
    return toSystemCodes(postForReply(body, method, url, param, options), errType);
}

// The body is already in bytes here, so options.encoding affects only how the reply is read.
// sendRequest is the variant that encodes text first.
std::optional<Platform::PlistDict> QZHTTPRequest::sendRequestByData(const QByteArray& body, const QUrl& url,
                                                                    const DestinationInfo* param, int* errType,
                                                                    const SendOptions& options)
{
    return toSystemCodes(sendCommandBytes(body, url, param, options), errType);
}

std::optional<Platform::PlistDict> QZHTTPRequest::sendRequest(const QString& body, const QUrl& url,
                                                              const DestinationInfo* param, int* errType,
                                                              const SendOptions& options)
{
    return toSystemCodes(sendCommandText(body, url, param, options), errType);
}

// Each line is split at its first "=" after the leading white space. The line "  a=b%3Dc" has
// keyStart 2 and equals 3, so it stores "b=c" under "a". Keys are stored without percent decoding.
// A reply that the encoding cannot decode gives an empty dictionary.
Platform::PlistDict QZHTTPRequest::_parseResult(const QByteArray& reply,
                                                std::optional<Platform::StringEncoding> givenEncoding)
{
    const Platform::StringEncoding encoding = serverEncoding(givenEncoding);
    Platform::PlistDict result;
    const std::optional<QString> text = Platform::TextCodec::decode(reply, encoding);
    if (!text)
        return result;
    for (const QString& line : replyLines(*text)) {
        qsizetype keyStart = 0;
        while (keyStart < line.size() && line[keyStart].isSpace())
            ++keyStart;
        const qsizetype equals = line.indexOf(u'=', keyStart);
        // This skips lines without "=", where indexOf gives -1, as well as lines with an empty key
        // such as "=x", where both positions are 0.
        if (equals <= keyStart)
            continue;
        // Values are decoded only now, so that an encoded line end or "=" stays inside its value.
        result.insert(line.mid(keyStart, equals - keyStart), urlDecodedString(line.mid(equals + 1), encoding));
    }
    return result;
}

QString QZHTTPRequest::hostAsTyped(const QUrl& url, const DestinationInfo* param)
{
    // A URL parser rewrites the host ("127.1" becomes "127.0.0.1", names go to lower case); the
    // exceptions list is matched against the destination's server address as written.
    if (param) {
        const auto address = Platform::ServerUrl::parse(param->nbpZone());
        const auto formed = Platform::ServerUrl::httpUrl(param->nbpZone(), QString());
        if (address && formed && formed->host() == url.host())
            return address->host;
    }
    return url.host();
}

// The system settings are fetched anew for each request. When they are disabled, or the host is
// among the exceptions, the request keeps whatever proxy the destination gave it.
void QZHTTPRequest::proxySetting(QZHTTPRequest& request, const QUrl& url, const QString& hostAsTyped)
{
    const Platform::SystemProxySettings settings = Platform::SystemProxySettings::current();
    if (!settings.enabled)
        return;
    if (Platform::ProxyExceptions::matches(settings.exceptions, hostAsTyped.isEmpty() ? url.host() : hostAsTyped))
        return;
    request.setProxy(settings.host, settings.port);
}

QString QZHTTPRequest::convertTo4Digit(const QString& group)
{
    return Platform::ProxyExceptions::convertTo4Digit(group);
}

QString QZHTTPRequest::ip6Normalization(const QString& address)
{
    return Platform::ProxyExceptions::ip6Normalization(address);
}
