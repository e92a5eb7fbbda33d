#include "Common/QZHTTPRequest.h"

#include "Platform/Log.h"

#include <QElapsedTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The reply is read in pieces of at most this many bytes.
constexpr qint64 kReadPieceBytes = 128;

int remainingMs(int limitMs, const QElapsedTimer& since)
{
    return int(std::max<qint64>(0, limitMs - since.elapsed()));
}

} // namespace

void reportStreamError(const Platform::HttpStream::Error& error, const QString& operation)
{
    if (error.code == 0)
        return;
    switch (error.domain) {
    case Platform::HttpStream::ErrorDomain::POSIX:
        Platform::Log::line(u"##### "_s + operation + u" posixError:<"_s + qt_error_string(error.code) + u'>');
        break;
    case Platform::HttpStream::ErrorDomain::MacOSStatus:
        Platform::Log::line(u"##### "_s + operation + u" macError="_s + QString::number(error.code));
        break;
    default:
        break;
    }
}

std::unique_ptr<QZHTTPRequest> QZHTTPRequest::request(const QString& method, const QUrl& url)
{
    if (method.isNull() || url.isEmpty())
        return nullptr;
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
    if (mMessageRef)
        mStreamRef = std::make_unique<Platform::HttpStream>(*mMessageRef,
                                                            m_limits.value_or(Platform::HttpStream::defaultLimits()));
}

void QZHTTPRequest::setProxy(const QString& host, int port)
{
    if (mStreamRef)
        mStreamRef->setProxy(host, port);
}

bool QZHTTPRequest::openStream(int* errType)
{
    if (!mStreamRef)
        return false;
    if (mStreamRef->open())
        return true;
    reportStreamError(mStreamRef->error(), u"openStream"_s);
    // A server that never answers the connection attempt has not answered in time either.
    if (errType && mStreamRef->connectTimedOut())
        *errType = -1;
    return false;
}

std::optional<QByteArray> QZHTTPRequest::readResponse(int* errType)
{
    if (!mStreamRef)
        return std::nullopt;
    const Platform::HttpStream::Limits& limits = mStreamRef->limits();
    QByteArray reply;
    QElapsedTimer sinceStart;
    QElapsedTimer sinceData;
    sinceStart.start();
    char piece[kReadPieceBytes];
    for (;;) {
        std::fill(std::begin(piece), std::end(piece), '\0');
        const int waitMs =
            reply.isEmpty() ? remainingMs(limits.firstDataMs, sinceStart) : remainingMs(limits.idleMs, sinceData);
        const qint64 count = mStreamRef->read(piece, kReadPieceBytes, waitMs);
        if (count < 0) {
            reportStreamError(mStreamRef->error(), u"readResponse"_s);
            return std::nullopt;
        }
        if (count > 0) {
            if (reply.size() + count > limits.maxBodyBytes) {
                Platform::Log::line(u"##### readResponse: the reply exceeds "_s + QString::number(limits.maxBodyBytes) +
                                    u" bytes"_s);
                return std::nullopt;
            }
            reply.append(piece, count);
            sinceData.start();
            continue;
        }
        if (mStreamRef->status() == Platform::HttpStream::Status::AtEnd)
            return reply;
        if (!reply.isEmpty() && sinceData.elapsed() >= limits.idleMs)
            return reply;
        if (reply.isEmpty() && sinceStart.elapsed() >= limits.firstDataMs) {
            if (errType)
                *errType = -1;
            return std::nullopt;
        }
    }
}

int QZHTTPRequest::responseStatusCode() const
{
    return mStreamRef ? mStreamRef->statusCode() : 0;
}

std::optional<QString> QZHTTPRequest::responseStatusLine() const
{
    return mStreamRef ? mStreamRef->statusLine() : std::nullopt;
}

std::optional<QString> QZHTTPRequest::serializedMessage(Platform::StringEncoding encoding) const
{
    if (!mMessageRef)
        return std::nullopt;
    return Platform::TextCodec::decode(mMessageRef->serialized(), encoding);
}

void QZHTTPRequest::closeStream()
{
    if (mStreamRef)
        mStreamRef->close();
    mStreamRef.reset();
}
