/*
 * Carries one HTTP exchange from building the message to reading the reply under time and size
 * limits. The message is made first; createStream then builds the stream from it with the limits
 * and abort token set so far, and the proxy, the opening and the reading all work on that stream.
 * Setters without their message or stream do nothing, whereas opening or reading without a stream
 * is a BadRequest failure. Failures travel as TransportFailure, which openStream and readResponse
 * reduce to the older codes.
 */
#include "Common/QZHTTPRequest.h"

#include "Platform/Log.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

// The reply is read in pieces of at most this many bytes.
constexpr qint64 kReadPieceBytes = 128;

const QString& kLogPrefix = QZHTTPRequest::logPrefix();

using Kind = Platform::TransportFailure::Kind;

// Stops at 0 once the limit has passed, so a wait is never negative: a limit of 5000 ms gives 3800
// after 1200 ms and 0 after 5200 ms.
int remainingMs(int limitMs, const QElapsedTimer& since)
{
    return int(std::max<qint64>(0, limitMs - since.elapsed()));
}

// The POSIX domain in the system's form; what has no POSIX code by its kind.
void reportFailure(const Platform::HttpStream& stream, const QString& operation)
{
    if (stream.error().domain == Platform::HttpStream::ErrorDomain::POSIX)
        reportStreamError(stream.error(), operation);
    else if (stream.failure())
        Platform::Log::line(kLogPrefix + operation + u": "_s + stream.failure()->describe());
}

// Meant for the kinds readReply finds by itself: all but ReplyTooLarge get the time-out code, so
// another kind would need a code of its own here.
Platform::TransportFailure failureOf(Kind kind)
{
    return {kind, kind == Kind::ReplyTooLarge ? EMSGSIZE : ETIMEDOUT, 0};
}

} // namespace

#ifdef FERN_LAUNCHER_BUILD
const QString& QZHTTPRequest::logPrefix()
{
    static const QString prefix = u"## "_s;
    return prefix;
}

Platform::HttpStream::Limits QZHTTPRequest::launcherLimits()
{
    // Fields not set below, such as maxBodyBytes, keep the defaults of Limits.
    Platform::HttpStream::Limits limits;
    limits.connectMs = kLauncherFirstDataMs;
    limits.firstDataMs = kLauncherFirstDataMs;
    limits.idleMs = kLauncherReplyMs;
    limits.replyOverallMs = kLauncherReplyMs;
    return limits;
}
#else
const QString& QZHTTPRequest::logPrefix()
{
    static const QString prefix = u"##### "_s;
    return prefix;
}
#endif

void reportStreamError(const Platform::HttpStream::Error& error, const QString& operation)
{
    if (error.code == 0)
        return;
    switch (error.domain) {
    case Platform::HttpStream::ErrorDomain::POSIX:
        Platform::Log::line(kLogPrefix + operation + u" posixError:<"_s + qt_error_string(error.code) + u'>');
        break;
    case Platform::HttpStream::ErrorDomain::MacOSStatus:
        Platform::Log::line(kLogPrefix + operation + u" macError="_s + QString::number(error.code));
        break;
    default:
        break;
    }
}

std::unique_ptr<QZHTTPRequest> QZHTTPRequest::request(const QString& method, const QUrl& url)
{
    // Only a null method is refused; an empty one that is not null passes.
    if (method.isNull() || url.isEmpty())
        return nullptr;
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<QZHTTPRequest> result(new QZHTTPRequest);
    result->createRequest(method, url);
    return result;
}

QZHTTPRequest::~QZHTTPRequest()
{
    closeStream();
}

void QZHTTPRequest::createRequest(const QString& method, const QUrl& url)
{
    // Replaces an earlier message with its body and headers, so this comes before the setters. A
    // stream that already exists is not replaced.
    mMessageRef = std::make_unique<Platform::HttpMessage>(method, url);
}

void QZHTTPRequest::setBody(const QByteArray& body)
{
    if (mMessageRef)
        mMessageRef->setBody(body);
}

void QZHTTPRequest::setBodyFileRange(const Platform::HttpFileRange& range)
{
    if (mMessageRef)
        mMessageRef->setBodyFileRange(range);
}

void QZHTTPRequest::setHeader(const QString& name, const QString& value)
{
    if (mMessageRef)
        mMessageRef->setHeader(name, value);
}

void QZHTTPRequest::createStream()
{
    // A new stream replaces the old one, and a proxy set on the old one is not carried over;
    // setProxy therefore has to follow this call.
    if (mMessageRef)
        mStreamRef = std::make_unique<Platform::HttpStream>(
            *mMessageRef, m_limits.value_or(Platform::HttpStream::defaultLimits()), m_abort);
}

void QZHTTPRequest::setProxy(const QString& host, int port)
{
    if (mStreamRef)
        mStreamRef->setProxy(host, port);
}

std::optional<Platform::TransportFailure> QZHTTPRequest::openForReply()
{
    if (!mStreamRef)
        return Platform::TransportFailure{Kind::BadRequest, ENOTCONN, 0};
    if (mStreamRef->open())
        return std::nullopt;
    reportFailure(*mStreamRef, u"openStream"_s);
    return mStreamRef->failure();
}

bool QZHTTPRequest::openStream(int* errType)
{
    const std::optional<Platform::TransportFailure> failure = openForReply();
    // *errType is written only for a time-out, so the caller has to give it a start value to tell
    // the cases apart.
    if (failure && errType && failure->isTimeout())
        *errType = -1;
    return !failure;
}

Platform::TransportResult<QByteArray> QZHTTPRequest::readReply()
{
    if (!mStreamRef)
        return Platform::TransportFailure{Kind::BadRequest, ENOTCONN, 0};
    const Platform::HttpStream::Limits& limits = mStreamRef->limits();
    QByteArray reply;
    QElapsedTimer sinceStart;
    // Started only when the first bytes arrive; until then received is 0, and both places that
    // read this timer test that first.
    QElapsedTimer sinceData;
    sinceStart.start();
    qint64 received = 0;
    char piece[kReadPieceBytes];
    for (;;) {
        std::fill(std::begin(piece), std::end(piece), '\0');
        // Each wait is only what is left of the current limit, so repeated short reads cannot
        // stretch it.
        const int waitMs =
            received == 0 ? remainingMs(limits.firstDataMs, sinceStart) : remainingMs(limits.idleMs, sinceData);
        const qint64 count = mStreamRef->read(piece, kReadPieceBytes, waitMs);
        if (count < 0) {
            reportFailure(*mStreamRef, u"readResponse"_s);
            // Relies on the stream holding a failure whenever read returns a negative count.
            return *mStreamRef->failure();
        }
        // Checked before appending, so the reply never grows past the limit; a body of exactly
        // maxBodyBytes is still accepted.
        if (reply.size() + count > limits.maxBodyBytes) {
            Platform::Log::line(kLogPrefix + u"readResponse: the reply exceeds "_s +
                                QString::number(limits.maxBodyBytes) + u" bytes"_s);
            return failureOf(Kind::ReplyTooLarge);
        }
        reply.append(piece, count);
        // Tested after the append, so bytes delivered together with the end are kept. A count of 0
        // alone does not end the loop.
        if (mStreamRef->status() == Platform::HttpStream::Status::AtEnd)
            return reply;
        // Head bytes count as data too: a reply that has begun is judged by the idle limit.
        if (const qint64 now = mStreamRef->bytesReceived(); now != received) {
            received = now;
            sinceData.start();
            continue;
        }
        // Reached only when no new bytes were counted, so data arriving at the last moment
        // restarts the pause instead of failing. A reply that has sent only its head ends here as
        // IdleTimeout, even without a length.
        if (received > 0 && sinceData.elapsed() >= limits.idleMs) {
            // Without a length a pause is the only end a body has; with one, the rest is missing.
            if (!reply.isEmpty() && !mStreamRef->contentLength())
                return reply;
            Platform::Log::line(kLogPrefix + u"readResponse: the reply paused for "_s + QString::number(limits.idleMs) +
                                u" ms before it was complete"_s);
            return failureOf(Kind::IdleTimeout);
        }
        if (received == 0 && sinceStart.elapsed() >= limits.firstDataMs) {
            Platform::Log::line(kLogPrefix + u"readResponse: no reply within "_s + QString::number(limits.firstDataMs) +
                                u" ms"_s);
            return failureOf(Kind::FirstDataTimeout);
        }
    }
}

std::optional<QByteArray> QZHTTPRequest::readResponse(int* errType)
{
    // An empty reply is still a value; nullopt stands for a failure only.
    return toSystemCodes(readReply(), errType);
}

int QZHTTPRequest::responseStatusCode() const
{
    // 0 means there is no stream, so the status has to be read before closeStream.
    return mStreamRef ? mStreamRef->statusCode() : 0;
}

std::optional<QString> QZHTTPRequest::responseStatusLine() const
{
    return mStreamRef ? mStreamRef->statusLine() : std::nullopt;
}

std::optional<QString> QZHTTPRequest::serializedMessage(Platform::StringEncoding encoding) const
{
    // Needs only the message, so it works before createStream and after closeStream alike.
    if (!mMessageRef)
        return std::nullopt;
    return Platform::TextCodec::decode(mMessageRef->serialized(), encoding);
}

void QZHTTPRequest::closeStream()
{
    // Can be called repeatedly, as the destructor does after an explicit close; the message stays,
    // and createStream can build a new stream from it.
    if (mStreamRef)
        mStreamRef->close();
    mStreamRef.reset();
}
