/*
 * Sends one HTTP request over TCP and hands the reply body to the caller piece by piece. open
 * connects with POSIX calls, gives the connected descriptor to a QTcpSocket and writes head, body
 * and file range; read first collects the reply head, then passes on body bytes. Failures are
 * recorded by fail, which sets error, failure and the Error status together, so the helpers only
 * return false or -1 afterwards. A stream that has left NotOpen cannot be opened again. The
 * default limits are shared between streams and guarded by a mutex.
 */
#include "Platform/HttpStream.h"

#include "Platform/AbortToken.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QIODevice>
#include <QNetworkProxy>
#include <QTcpSocket>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

// A body is queued in slices of this size while the socket holds less than the high water
// mark, so that a large body is never copied whole into the socket's buffer.
constexpr qint64 kWriteSliceBytes = 64 * 1024;
constexpr qint64 kWriteHighWaterBytes = 256 * 1024;
constexpr int kDefaultHttpPort = 80;

using Kind = TransportFailure::Kind;

// One slice of a wait: short enough that an abort is seen in time.
int sliceMs(const QDeadlineTimer& deadline)
{
    // The result is never negative, because poll and Qt's waits take a negative timeout as no
    // limit at all.
    return int(std::min<qint64>(AbortToken::kCheckIntervalMs, std::max<qint64>(0, deadline.remainingTime())));
}

// The socket address of an IP address; false for one that is neither IPv4 nor IPv6.
bool socketAddress(const QHostAddress& address, quint16 port, sockaddr_storage* storage, socklen_t* length)
{
    *storage = {};
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto* in = reinterpret_cast<sockaddr_in*>(storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        // toIPv4Address gives host byte order, while the socket address needs network order. The
        // IPv6 bytes below are in network order already and are copied as they are.
        in->sin_addr.s_addr = htonl(address.toIPv4Address());
        *length = sizeof(sockaddr_in);
        return true;
    }
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    auto* in6 = reinterpret_cast<sockaddr_in6*>(storage);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(port);
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    std::copy(std::begin(bytes.c), std::end(bytes.c), in6->sin6_addr.s6_addr);
    const QString zone = address.scopeId();
    bool numeric = false;
    const uint index = zone.toUInt(&numeric);
    // A zone may be an interface number or a name: "2" is used directly, "eth0" is looked up.
    // if_nametoindex gives 0 for a name it does not know, which stands for no scope.
    in6->sin6_scope_id = numeric ? index : ::if_nametoindex(zone.toLatin1().constData());
    *length = sizeof(sockaddr_in6);
    return true;
}

Kind connectFailureKind(int code)
{
    // ECANCELED comes from connectTo when the abort token is set. Codes without a case of their
    // own, such as EHOSTUNREACH or EAFNOSUPPORT, count as Unreachable.
    switch (code) {
    case ECONNREFUSED:
        return Kind::Refused;
    case ETIMEDOUT:
        return Kind::ConnectTimeout;
    case ECANCELED:
        return Kind::Aborted;
    case ECONNRESET:
        return Kind::Reset;
    default:
        return Kind::Unreachable;
    }
}

std::mutex& limitsMutex()
{
    // A function-local static is built on first use, and that is thread-safe, so the limits do not
    // depend on the order in which globals are initialised.
    static std::mutex mutex;
    return mutex;
}

HttpStream::Limits& sharedLimits()
{
    // The reference is handed out unguarded: callers hold limitsMutex for as long as they use it.
    static HttpStream::Limits limits;
    return limits;
}

} // namespace

HttpStream::Limits HttpStream::defaultLimits()
{
    // The copy is made before the lock is released. A stream keeps its own copy, so a later change
    // of the defaults does not reach it.
    const std::lock_guard lock(limitsMutex());
    return sharedLimits();
}

void HttpStream::setDefaultLimits(const Limits& limits)
{
    const std::lock_guard lock(limitsMutex());
    sharedLimits() = limits;
}

HttpStream::HttpStream(const HttpMessage& message, const Limits& limits, const AbortToken* abort)
    : m_message(message), m_limits(limits), m_abort(abort)
{
}

HttpStream::~HttpStream() = default;

void HttpStream::setProxy(const QString& host, int port)
{
    // Must be set before open, which uses the host twice: to choose where to connect and to choose
    // the form of the request line. An empty host means a direct connection.
    m_proxyHost = host;
    m_proxyPort = port;
}

void HttpStream::fail(Kind kind, ErrorDomain domain, int code)
{
    m_error = {domain, code};
    // Only a POSIX code is an errno, so for the other domains the failure carries 0 and the code
    // is found in m_error alone.
    m_failure = TransportFailure{kind, domain == ErrorDomain::POSIX ? code : 0, 0};
    m_status = Status::Error;
}

bool HttpStream::abortRequested()
{
    // When this returns true the failure is already recorded, so the caller just leaves.
    if (!m_abort || !m_abort->isAborted())
        return false;
    fail(Kind::Aborted, ErrorDomain::POSIX, ECANCELED);
    return true;
}

void HttpStream::failWithSocketError()
{
    // Callers report errors as errno values, so Qt's socket errors are mapped to a close match;
    // those not listed become EIO.
    switch (m_socket->error()) {
    case QAbstractSocket::RemoteHostClosedError:
        fail(Kind::Reset, ErrorDomain::POSIX, ECONNRESET);
        break;
    case QAbstractSocket::NetworkError:
        fail(Kind::Unreachable, ErrorDomain::POSIX, ENETUNREACH);
        break;
    case QAbstractSocket::SocketResourceError:
        fail(Kind::Reset, ErrorDomain::POSIX, ENOBUFS);
        break;
    default:
        fail(Kind::Reset, ErrorDomain::POSIX, EIO);
        break;
    }
}

int HttpStream::connectTo(const QHostAddress& address, quint16 port, const QDeadlineTimer& deadline) const
{
    sockaddr_storage storage;
    socklen_t length = 0;
    if (!socketAddress(address, port, &storage, &length))
        return -EAFNOSUPPORT;
    // Non-blocking, so that connect returns at once and the wait stays under the control of the
    // loop below. SOCK_CLOEXEC keeps the descriptor out of programs started by exec.
    const int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -errno;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&storage), length) == 0)
        return fd;
    int code = errno;
    // The connection opens in the background; it is watched in slices so that an abort and the
    // connect limit are both seen in time.
    while (code == EINPROGRESS) {
        // This method is const and records nothing; connectSocket turns the returned code into the
        // failure.
        if (m_abort && m_abort->isAborted()) {
            code = ECANCELED;
            break;
        }
        if (deadline.hasExpired()) {
            code = ETIMEDOUT;
            break;
        }
        pollfd waiting{fd, POLLOUT, 0};
        const int ready = ::poll(&waiting, 1, sliceMs(deadline));
        // After EINTR, or when a slice runs out with ready at 0, code is still EINPROGRESS and the
        // loop takes another turn.
        if (ready < 0 && errno != EINTR) {
            code = errno;
        } else if (ready > 0) {
            socklen_t size = sizeof code;
            // Being writable only means that the attempt is over; SO_ERROR tells how it went. 0 is
            // a connection, while ECONNREFUSED, for example, replaces EINPROGRESS and so ends the
            // loop.
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &code, &size) != 0)
                code = errno;
            if (code == 0)
                return fd;
        }
    }
    ::close(fd);
    // The error was kept in code because close may change errno. Descriptors are never negative,
    // so the sign is enough to tell a failure from a connection.
    return -code;
}

bool HttpStream::connectSocket()
{
    const bool viaProxy = !m_proxyHost.isEmpty();
    const QString host = viaProxy ? m_proxyHost : m_message.url().host();
    // Only the URL has a default port. A proxy host set with port 0 is refused by the range check
    // below.
    const int port = viaProxy ? m_proxyPort : m_message.url().port(kDefaultHttpPort);
    // The range is checked before the cast to quint16 further down, which would turn 65616 into
    // 80.
    if (host.isEmpty() || port < 1 || port > 65535) {
        fail(Kind::Unreachable, ErrorDomain::POSIX, EINVAL);
        return false;
    }
    // One deadline covers the name lookup and the attempts on all addresses. With 60000 ms, a
    // first address that fails after 20000 ms leaves 40000 ms for the next.
    const QDeadlineTimer deadline(m_limits.connectMs);
    // A name is resolved by the system's resolver under its own limits; addresses (every server
    // address the tests and most sites use) skip it.
    QList<QHostAddress> addresses;
    if (QHostAddress literal; literal.setAddress(host))
        addresses.append(literal);
    else
        addresses = QHostInfo::fromName(host).addresses();
    if (addresses.isEmpty()) {
        fail(Kind::Unreachable, ErrorDomain::NetDB, EAI_NONAME);
        return false;
    }
    int result = -EHOSTUNREACH;
    for (const QHostAddress& address : addresses) {
        result = connectTo(address, quint16(port), deadline);
        // An abort or a timeout ends the search, as the next address would meet the same token or
        // the same spent deadline. After other errors the next address is tried, and the last
        // error is the one reported.
        if (result >= 0 || result == -ECANCELED || result == -ETIMEDOUT)
            break;
    }
    if (result < 0) {
        fail(connectFailureKind(-result), ErrorDomain::POSIX, -result);
        return false;
    }
    m_socket = std::make_unique<QTcpSocket>();
    // The proxy is chosen by the caller alone; Qt's application or system proxy would tunnel past
    // the exceptions list.
    m_socket->setProxy(QNetworkProxy::NoProxy);
    // Until this call succeeds the descriptor has to be closed here; afterwards the socket owns
    // it.
    if (!m_socket->setSocketDescriptor(result)) {
        ::close(result);
        fail(Kind::Unreachable, ErrorDomain::POSIX, ENOBUFS);
        return false;
    }
    return true;
}

bool HttpStream::waitUntilWritten(qint64 highWater)
{
    // The limit is on a pause, not on the whole transfer: it starts again whenever bytes go out,
    // so a slow but steady upload may take far longer than writeStallMs.
    QDeadlineTimer stall(m_limits.writeStallMs);
    while (m_socket->bytesToWrite() > highWater) {
        if (abortRequested())
            return false;
        if (stall.hasExpired()) {
            fail(Kind::WriteTimeout, ErrorDomain::POSIX, ETIMEDOUT);
            return false;
        }
        if (m_socket->waitForBytesWritten(sliceMs(stall))) {
            stall.setRemainingTime(m_limits.writeStallMs);
            continue;
        }
        // On a connected socket SocketTimeoutError only says that this slice ran out, so the loop
        // goes on. Any other state or error ends the write.
        if (m_socket->state() != QAbstractSocket::ConnectedState ||
            m_socket->error() != QAbstractSocket::SocketTimeoutError) {
            failWithSocketError();
            return false;
        }
    }
    return true;
}

bool HttpStream::writeBytes(const char* data, qint64 size)
{
    for (qint64 offset = 0; offset < size;) {
        // Waiting until at most 192 KiB (256 - 64) are queued leaves room for one more slice, so
        // the buffer stays within the high water mark.
        if (!waitUntilWritten(kWriteHighWaterBytes - kWriteSliceBytes))
            return false;
        const qint64 written = m_socket->write(data + offset, std::min(kWriteSliceBytes, size - offset));
        if (written < 0) {
            failWithSocketError();
            return false;
        }
        // The socket may take less than it was offered, so the offset moves by what was really
        // written.
        offset += written;
    }
    return true;
}

bool HttpStream::writeFileRange(const HttpFileRange& range)
{
    if (!range.device)
        return true;
    if (!range.device->seek(range.offset)) {
        fail(Kind::LocalFile, ErrorDomain::POSIX, EIO);
        return false;
    }
    QByteArray slice(kWriteSliceBytes, Qt::Uninitialized);
    // A range of 150 KiB goes out as 64, 64 and 22 KiB when the device fills each read. A shorter
    // read is fine too, since left shrinks by the actual count.
    for (qint64 left = range.length; left > 0;) {
        if (!waitUntilWritten(kWriteHighWaterBytes - kWriteSliceBytes))
            return false;
        const qint64 count = range.device->read(slice.data(), std::min(kWriteSliceBytes, left));
        // A file that got shorter than the range cannot give what "Content-Length" promised.
        if (count <= 0) {
            fail(Kind::LocalFile, ErrorDomain::POSIX, EIO);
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
    // A second call returns false and leaves the state as it is; a failed connection has already
    // set Error.
    if (m_status != Status::NotOpen || !connectSocket())
        return false;
    const QByteArray head = m_message.head(!m_proxyHost.isEmpty());
    const QByteArray& body = m_message.body();
    // The order is the order on the wire. The last wait, with a mark of 0, empties the socket's
    // buffer, so the reply time does not include sending.
    if (!writeBytes(head.constData(), head.size()) || !writeBytes(body.constData(), body.size()) ||
        !writeFileRange(m_message.bodyFileRange()) || !waitUntilWritten(0))
        return false;
    m_status = Status::Open;
    // A default-constructed QDeadlineTimer has already expired, so it has to be set before read
    // checks it.
    m_replyDeadline.setRemainingTime(m_limits.replyOverallMs);
    return true;
}

std::optional<HttpStream::ReplyHead> HttpStream::parseReplyHead(const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QByteArray statusLine = lines.first().trimmed();
    const QList<QByteArray> parts = statusLine.split(' ');
    bool ok = false;
    // "HTTP/1.0 200 OK" gives 200 from the second part. With fewer than two parts ok stays false
    // and the head is refused.
    const int code = parts.size() >= 2 ? parts[1].toInt(&ok) : 0;
    if (!statusLine.startsWith("HTTP/") || !ok || code < 100 || code > 999)
        return std::nullopt;
    ReplyHead reply{code, QString::fromLatin1(statusLine), std::nullopt};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        // Continuation lines are skipped, not joined to the field before them.
        if (line.trimmed().isEmpty() || line.startsWith(' ') || line.startsWith('\t'))
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || line.left(colon).trimmed().isEmpty())
            return std::nullopt;
        if (line.left(colon).trimmed().toLower() != "content-length")
            continue;
        const QByteArray value = line.mid(colon + 1).trimmed();
        // toLongLong alone would accept a sign, as in "+5" or "-5", hence the digit check. A
        // number too large for qint64 passes that check but clears ok.
        const bool digits =
            !value.isEmpty() && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
        const qint64 length = value.toLongLong(&ok);
        if (!digits || !ok)
            return std::nullopt;
        reply.contentLength = length;
    }
    return reply;
}

bool HttpStream::pullHead()
{
    // Line by line, so that no body byte is taken with the head.
    while (!m_headDone) {
        // Five bytes are enough to refuse a server that does not speak HTTP, without waiting for a
        // line end that may never come.
        if (m_head.isEmpty() && m_socket->bytesAvailable() >= 5 && m_socket->peek(5) != "HTTP/") {
            fail(Kind::BadHead, ErrorDomain::HTTP, kHttpParseFailure);
            return false;
        }
        // Returning true here means "no error so far", not "head complete"; read looks at
        // m_headDone for that. Waiting bytes count towards the limit, so an endless line without a
        // line end fails too.
        if (!m_socket->canReadLine()) {
            if (m_head.size() + m_socket->bytesAvailable() <= m_limits.maxHeadBytes)
                return true;
            fail(Kind::BadHead, ErrorDomain::HTTP, kHttpParseFailure);
            return false;
        }
        const QByteArray line = m_socket->readLine(m_limits.maxHeadBytes);
        m_head += line;
        // Counted apart from m_head, which is emptied after parsing, so that bytesReceived does
        // not drop.
        m_headBytes += line.size();
        const bool headEnds = line == "\r\n" || line == "\n";
        if (m_head.size() > m_limits.maxHeadBytes) {
            fail(Kind::BadHead, ErrorDomain::HTTP, kHttpParseFailure);
            return false;
        }
        if (headEnds) {
            const std::optional<ReplyHead> reply = parseReplyHead(m_head);
            if (!reply) {
                fail(Kind::BadHead, ErrorDomain::HTTP, kHttpParseFailure);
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

qint64 HttpStream::bytesReceived() const
{
    // Bytes that move from the socket into the head or body counts leave the sum unchanged.
    // Without a socket, before open or after close, only the counts remain.
    return m_headBytes + m_bodyRead + (m_socket ? m_socket->bytesAvailable() : 0);
}

bool HttpStream::bodyIsComplete() const
{
    return m_contentLength && m_bodyRead >= *m_contentLength;
}

qint64 HttpStream::takeBody(char* buffer, qint64 maxBytes)
{
    // With a length of 100 and 90 bytes read, a request for 64 takes 10. Anything beyond the
    // length stays in the socket.
    if (m_contentLength)
        maxBytes = std::min(maxBytes, *m_contentLength - m_bodyRead);
    if (maxBytes <= 0)
        return 0;
    // A drained socket is not read, because after a close that can give -1, and the close is for
    // endAtClose to judge.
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
    // Reading too early is final: the status becomes Error, and open then refuses to run.
    if (m_status == Status::NotOpen)
        fail(Kind::Unreachable, ErrorDomain::POSIX, ENOTCONN);
    if (m_status == Status::Error)
        return -1;
    if (m_status == Status::AtEnd)
        return 0;
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (!m_headDone && !pullHead())
            return -1;
        if (m_headDone) {
            // The body is taken before the connection state is looked at, so bytes that arrived
            // just before the server closed still reach the caller.
            const qint64 count = takeBody(buffer, maxBytes);
            if (count != 0)
                return count;
            if (bodyIsComplete()) {
                m_status = Status::AtEnd;
                return 0;
            }
        }
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            endAtClose();
            return m_status == Status::Error ? -1 : 0;
        }
        if (m_headDone ? m_socket->bytesAvailable() > 0 : m_socket->canReadLine())
            continue;
        if (m_replyDeadline.hasExpired()) {
            fail(Kind::OverallTimeout, ErrorDomain::POSIX, ETIMEDOUT);
            return -1;
        }
        if (abortRequested())
            return -1;
        // The status stays Open here, which is how the caller tells "nothing yet" from the end of
        // the body.
        if (deadline.hasExpired())
            return 0;
        const int waitNowMs = std::min(sliceMs(deadline), sliceMs(m_replyDeadline));
        // A timeout is just the end of a slice. A close by the server is no error yet: the next
        // turn takes the remaining bytes, and then endAtClose decides.
        if (!m_socket->waitForReadyRead(waitNowMs) && m_socket->error() != QAbstractSocket::SocketTimeoutError &&
            m_socket->error() != QAbstractSocket::RemoteHostClosedError) {
            failWithSocketError();
            return -1;
        }
    }
}

void HttpStream::endAtClose()
{
    // takeBody has drained what the socket still held.
    if (m_headDone && !m_contentLength) {
        // Without a length, the server's close is what marks the end of an HTTP/1.0 body.
        m_status = Status::AtEnd;
        return;
    }
    if (m_headDone) {
        // read has already checked bodyIsComplete, so fewer bytes came than the length promised.
        fail(Kind::CutReply, ErrorDomain::HTTP, kHttpCutBody);
        return;
    }
    // Closed before a whole head: nothing at all is a dropped connection.
    const bool nothing = m_head.isEmpty() && m_socket->bytesAvailable() == 0;
    if (nothing)
        fail(Kind::Reset, ErrorDomain::POSIX, ECONNRESET);
    else
        fail(Kind::CutReply, ErrorDomain::HTTP, kHttpParseFailure);
}

void HttpStream::close()
{
    // abort drops unsent data and does not wait.
    if (m_socket)
        m_socket->abort();
    m_socket.reset();
    // An Error status is kept, so failure still tells the cause. After AtEnd or Error, read
    // returns before it touches the socket that is gone.
    if (m_status == Status::Open)
        m_status = Status::AtEnd;
}

} // namespace Platform
