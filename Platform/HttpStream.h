#pragma once

#include "Platform/HttpMessage.h"
#include "Platform/TransportFailure.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <memory>
#include <optional>

class QHostAddress;
class QTcpSocket;

namespace Platform {

class AbortToken;

// The read stream of one HTTP/1.0 request over TCP, driven by blocking waits on the calling
// (worker) thread; no event loop runs. Opening connects and sends the message; reading yields
// the reply body, while the stream keeps the reply's status line and code. Every wait (connect,
// write, read) is cut into slices of at most AbortToken::kCheckIntervalMs and fails with kind
// Aborted once the stream's abort token is set.
class HttpStream {
public:
    // Time limits in milliseconds; tests shorten them through setDefaultLimits.
    struct Limits {
        int connectMs = 60'000;    // to open the connection (a refused one fails at once)
        int writeStallMs = 60'000; // a write that makes no progress this long fails
        int firstDataMs = 60'000;  // the reader gives up when no reply data has come
        int idleMs = 10'000;       // after some data, a pause this long ends a reply without a length
        // The whole reply, from the end of the request on: a server that keeps a reply going
        // byte by byte cannot hold the caller longer than this.
        int replyOverallMs = 60'000;
        qint64 maxHeadBytes = 64 * 1024;
        qint64 maxBodyBytes = 16 * 1024 * 1024;
    };
    static Limits defaultLimits();
    static void setDefaultLimits(const Limits& limits);

    enum class ErrorDomain { None, POSIX, MacOSStatus, NetDB, HTTP };
    struct Error {
        ErrorDomain domain = ErrorDomain::None;
        int code = 0;
    };
    // The HTTP domain's code for a reply head that is no HTTP response or is too long.
    static constexpr int kHttpParseFailure = -1;
    // The HTTP domain's code for a body that ended before its "Content-Length".
    static constexpr int kHttpCutBody = -2;

    enum class Status { NotOpen, Open, AtEnd, Error };

    // What a reply head says: its status line (without its line end), the code, and the body
    // length when "Content-Length" gives one.
    struct ReplyHead {
        int statusCode = 0;
        QString statusLine;
        std::optional<qint64> contentLength;
    };
    // The head's lines up to the empty line; nullopt when it is no HTTP response: a status line
    // without "HTTP/" and a code, a header line without a name and ":" (a line that begins with a
    // blank continues the one before), or a "Content-Length" that is no decimal number.
    static std::optional<ReplyHead> parseReplyHead(const QByteArray& head);

    // The token, when given, stays the caller's and must outlive the stream.
    explicit HttpStream(const HttpMessage& message, const Limits& limits = defaultLimits(),
                        const AbortToken* abort = nullptr);
    ~HttpStream();
    HttpStream(const HttpStream&) = delete;
    HttpStream& operator=(const HttpStream&) = delete;

    // Later calls replace earlier ones; the request line then carries the absolute URI.
    void setProxy(const QString& host, int port);

    // Connects (within connectMs) and writes the head and the body in bounded slices; a body's
    // file range is read slice by slice as the socket takes it. A range that cannot be read whole
    // fails with kind LocalFile (EIO). The overall reply limit runs from the end of this call.
    bool open();

    // Reads at most maxBytes of the body, waiting up to waitMs for some to arrive. Returns the
    // count; 0 when nothing came within the wait or the body is complete (status() AtEnd: the
    // server closed, or "Content-Length" bytes are in); -1 on an error (error() and failure()
    // tell). A close before "Content-Length" bytes came is an error (CutReply), and so is a
    // reply not complete within replyOverallMs.
    qint64 read(char* buffer, qint64 maxBytes, int waitMs);

    Status status() const { return m_status; }
    Error error() const { return m_error; }
    // Set whenever status() is Error.
    const std::optional<TransportFailure>& failure() const { return m_failure; }
    const Limits& limits() const { return m_limits; }
    // 0 until the reply head is in.
    int statusCode() const { return m_statusCode; }
    // Every reply byte that has come so far, head included: it grows while the server sends.
    qint64 bytesReceived() const;
    // The head's "Content-Length"; nullopt until the head is in or when it gives none.
    std::optional<qint64> contentLength() const { return m_contentLength; }
    // Without its line end; nullopt until the reply head is in.
    std::optional<QString> statusLine() const { return m_statusLine; }

    void close();

private:
    bool connectSocket();
    // A connected descriptor, or -errno.
    int connectTo(const QHostAddress& address, quint16 port, const QDeadlineTimer& deadline) const;
    bool abortRequested();
    bool writeBytes(const char* data, qint64 size);
    bool writeFileRange(const HttpFileRange& range);
    bool waitUntilWritten(qint64 highWater);
    bool pullHead();
    qint64 takeBody(char* buffer, qint64 maxBytes);
    bool bodyIsComplete() const;
    // The reply as the server's close leaves it: at its end, cut, or no reply at all.
    void endAtClose();
    void failWithSocketError();
    void fail(TransportFailure::Kind kind, ErrorDomain domain, int code);

    HttpMessage m_message;
    Limits m_limits;
    const AbortToken* m_abort = nullptr;
    QString m_proxyHost;
    int m_proxyPort = 0;
    std::unique_ptr<QTcpSocket> m_socket;
    Status m_status = Status::NotOpen;
    Error m_error;
    std::optional<TransportFailure> m_failure;
    QDeadlineTimer m_replyDeadline;
    QByteArray m_head; // reply head lines until the empty line is in
    bool m_headDone = false;
    int m_statusCode = 0;
    std::optional<QString> m_statusLine;
    std::optional<qint64> m_contentLength;
    qint64 m_bodyRead = 0;
    qint64 m_headBytes = 0;
};

} // namespace Platform
