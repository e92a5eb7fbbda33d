#include "Platform/HttpStream.h"

#include <QDeadlineTimer>
#include <QIODevice>
#include <QNetworkProxy>
#include <QTcpSocket>

#include <cerrno>
#include <mutex>
#include <netdb.h>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

// A body is queued in slices of this size while the socket holds less than the high water
// mark, so that a large body is never copied whole into the socket's buffer.
constexpr qint64 kWriteSliceBytes = 64 * 1024;
constexpr qint64 kWriteHighWaterBytes = 256 * 1024;
constexpr int kDefaultHttpPort = 80;

std::mutex& limitsMutex()
{
    static std::mutex mutex;
    return mutex;
}

HttpStream::Limits& sharedLimits()
{
    static HttpStream::Limits limits;
    return limits;
}

} // namespace

HttpStream::Limits HttpStream::defaultLimits()
{
    const std::lock_guard lock(limitsMutex());
    return sharedLimits();
}

void HttpStream::setDefaultLimits(const Limits& limits)
{
    const std::lock_guard lock(limitsMutex());
    sharedLimits() = limits;
}

HttpStream::HttpStream(const HttpMessage& message, const Limits& limits) : m_message(message), m_limits(limits) {}

HttpStream::~HttpStream() = default;

void HttpStream::setProxy(const QString& host, int port)
{
    m_proxyHost = host;
    m_proxyPort = port;
}

void HttpStream::fail(ErrorDomain domain, int code)
{
    m_error = {domain, code};
    m_status = Status::Error;
}

void HttpStream::failWithSocketError()
{
    switch (m_socket->error()) {
    case QAbstractSocket::ConnectionRefusedError:
        fail(ErrorDomain::POSIX, ECONNREFUSED);
        break;
    case QAbstractSocket::RemoteHostClosedError:
        fail(ErrorDomain::POSIX, ECONNRESET);
        break;
    case QAbstractSocket::HostNotFoundError:
        fail(ErrorDomain::NetDB, EAI_NONAME);
        break;
    case QAbstractSocket::SocketTimeoutError:
        fail(ErrorDomain::POSIX, ETIMEDOUT);
        break;
    case QAbstractSocket::NetworkError:
        fail(ErrorDomain::POSIX, ENETUNREACH);
        break;
    case QAbstractSocket::SocketAccessError:
        fail(ErrorDomain::POSIX, EACCES);
        break;
    case QAbstractSocket::SocketResourceError:
        fail(ErrorDomain::POSIX, ENOBUFS);
        break;
    default:
        fail(ErrorDomain::POSIX, EIO);
        break;
    }
}

bool HttpStream::connectSocket()
{
    const bool viaProxy = !m_proxyHost.isEmpty();
    const QString host = viaProxy ? m_proxyHost : m_message.url().host();
    const int port = viaProxy ? m_proxyPort : m_message.url().port(kDefaultHttpPort);
    if (host.isEmpty() || port < 1 || port > 65535) {
        fail(ErrorDomain::POSIX, EINVAL);
        return false;
    }
    m_socket = std::make_unique<QTcpSocket>();
    // The proxy is chosen by the caller alone; Qt's application or system proxy would tunnel past
    // the exceptions list.
    m_socket->setProxy(QNetworkProxy::NoProxy);
    m_socket->connectToHost(host, quint16(port));
    if (!m_socket->waitForConnected(m_limits.connectMs)) {
        m_connectTimedOut = m_socket->error() == QAbstractSocket::SocketTimeoutError;
        failWithSocketError();
        return false;
    }
    return true;
}

bool HttpStream::waitUntilWritten(qint64 highWater)
{
    while (m_socket->bytesToWrite() > highWater) {
        if (!m_socket->waitForBytesWritten(m_limits.writeStallMs)) {
            failWithSocketError();
            return false;
        }
    }
    return true;
}

bool HttpStream::writeBytes(const char* data, qint64 size)
{
    for (qint64 offset = 0; offset < size;) {
        if (!waitUntilWritten(kWriteHighWaterBytes - kWriteSliceBytes))
            return false;
        const qint64 written = m_socket->write(data + offset, std::min(kWriteSliceBytes, size - offset));
        if (written < 0) {
            failWithSocketError();
            return false;
        }
        offset += written;
    }
    return true;
}

bool HttpStream::writeFileRange(const HttpFileRange& range)
{
    if (!range.device)
        return true;
    if (!range.device->seek(range.offset)) {
        fail(ErrorDomain::POSIX, EIO);
        return false;
    }
    QByteArray slice(kWriteSliceBytes, Qt::Uninitialized);
    for (qint64 left = range.length; left > 0;) {
        if (!waitUntilWritten(kWriteHighWaterBytes - kWriteSliceBytes))
            return false;
        const qint64 count = range.device->read(slice.data(), std::min(kWriteSliceBytes, left));
        // A file that got shorter than the range cannot give what "Content-Length" promised.
        if (count <= 0) {
            fail(ErrorDomain::POSIX, EIO);
            return false;
        }
        if (!writeBytes(slice.constData(), count))
            return false;
        left -= count;
    }
    return true;
}

bool HttpStream::open()
{
    if (m_status != Status::NotOpen || !connectSocket())
        return false;
    const QByteArray head = m_message.head(!m_proxyHost.isEmpty());
    const QByteArray& body = m_message.body();
    if (!writeBytes(head.constData(), head.size()) || !writeBytes(body.constData(), body.size()) ||
        !writeFileRange(m_message.bodyFileRange()) || !waitUntilWritten(0))
        return false;
    m_status = Status::Open;
    return true;
}

std::optional<HttpStream::ReplyHead> HttpStream::parseReplyHead(const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QByteArray statusLine = lines.first().trimmed();
    const QList<QByteArray> parts = statusLine.split(' ');
    bool ok = false;
    const int code = parts.size() >= 2 ? parts[1].toInt(&ok) : 0;
    if (!statusLine.startsWith("HTTP/") || !ok || code < 100 || code > 999)
        return std::nullopt;
    ReplyHead reply{code, QString::fromLatin1(statusLine), std::nullopt};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0 || lines[i].left(colon).trimmed().toLower() != "content-length")
            continue;
        const qint64 length = lines[i].mid(colon + 1).trimmed().toLongLong(&ok);
        if (ok && length >= 0)
            reply.contentLength = length;
    }
    return reply;
}

bool HttpStream::pullHead()
{
    // Line by line, so that no body byte is taken with the head.
    while (!m_headDone) {
        if (m_head.isEmpty() && m_socket->bytesAvailable() >= 5 && m_socket->peek(5) != "HTTP/") {
            fail(ErrorDomain::HTTP, kHttpParseFailure);
            return false;
        }
        if (!m_socket->canReadLine()) {
            if (m_head.size() + m_socket->bytesAvailable() <= m_limits.maxHeadBytes)
                return true;
            fail(ErrorDomain::HTTP, kHttpParseFailure);
            return false;
        }
        const QByteArray line = m_socket->readLine(m_limits.maxHeadBytes);
        m_head += line;
        const bool headEnds = line == "\r\n" || line == "\n";
        if (m_head.size() > m_limits.maxHeadBytes) {
            fail(ErrorDomain::HTTP, kHttpParseFailure);
            return false;
        }
        if (headEnds) {
            const std::optional<ReplyHead> reply = parseReplyHead(m_head);
            if (!reply) {
                fail(ErrorDomain::HTTP, kHttpParseFailure);
                return false;
            }
            m_statusCode = reply->statusCode;
            m_statusLine = reply->statusLine;
            m_contentLength = reply->contentLength;
            m_head.clear();
            m_headDone = true;
        }
    }
    return true;
}

bool HttpStream::bodyIsComplete() const
{
    return m_contentLength && m_bodyRead >= *m_contentLength;
}

qint64 HttpStream::takeBody(char* buffer, qint64 maxBytes)
{
    if (m_contentLength)
        maxBytes = std::min(maxBytes, *m_contentLength - m_bodyRead);
    if (maxBytes <= 0)
        return 0;
    const qint64 count = m_socket->bytesAvailable() > 0 ? m_socket->read(buffer, maxBytes) : 0;
    if (count < 0) {
        failWithSocketError();
        return -1;
    }
    m_bodyRead += count;
    return count;
}

qint64 HttpStream::read(char* buffer, qint64 maxBytes, int waitMs)
{
    if (m_status == Status::NotOpen)
        fail(ErrorDomain::POSIX, ENOTCONN);
    if (m_status == Status::Error)
        return -1;
    if (m_status == Status::AtEnd)
        return 0;
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (!m_headDone && !pullHead())
            return -1;
        if (m_headDone) {
            const qint64 count = takeBody(buffer, maxBytes);
            if (count != 0)
                return count;
            if (bodyIsComplete()) {
                m_status = Status::AtEnd;
                return 0;
            }
        }
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            // takeBody has drained what the socket still held.
            if (m_headDone) {
                m_status = Status::AtEnd;
                return 0;
            }
            // Closed before a whole head: nothing at all is a dropped connection.
            const bool nothing = m_head.isEmpty() && m_socket->bytesAvailable() == 0;
            fail(nothing ? ErrorDomain::POSIX : ErrorDomain::HTTP, nothing ? ECONNRESET : kHttpParseFailure);
            return -1;
        }
        if (m_headDone ? m_socket->bytesAvailable() > 0 : m_socket->canReadLine())
            continue;
        if (deadline.hasExpired())
            return 0;
        if (!m_socket->waitForReadyRead(int(deadline.remainingTime())) &&
            m_socket->error() != QAbstractSocket::SocketTimeoutError &&
            m_socket->error() != QAbstractSocket::RemoteHostClosedError) {
            failWithSocketError();
            return -1;
        }
    }
}

void HttpStream::close()
{
    if (m_socket)
        m_socket->abort();
    m_socket.reset();
    if (m_status == Status::Open)
        m_status = Status::AtEnd;
}

} // namespace Platform
