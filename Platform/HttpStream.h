#pragma once

#include "Platform/HttpMessage.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

class QTcpSocket;

namespace Platform {

// The read stream of one HTTP/1.0 request over TCP, driven by blocking waits on the calling
// (worker) thread; no event loop runs. Opening connects and sends the message; reading yields
// the reply body, while the stream keeps the reply's status line and code.
class HttpStream {
public:
    // Time limits in milliseconds; tests shorten them through setDefaultLimits.
    struct Limits {
        int connectMs = 60'000;    // to open the connection (a refused one fails at once)
        int writeStallMs = 60'000; // a write that makes no progress this long fails
        int firstDataMs = 60'000;  // the reader gives up when no reply data has come
        int idleMs = 10'000;       // after some data, a pause this long ends the reply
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

    enum class Status { NotOpen, Open, AtEnd, Error };

    // What a reply head says: its status line (without its line end), the code, and the body
    // length when "Content-Length" gives one.
    struct ReplyHead {
        int statusCode = 0;
        QString statusLine;
        std::optional<qint64> contentLength;
    };
    // The head's lines up to the empty line; nullopt when it is no HTTP response.
    static std::optional<ReplyHead> parseReplyHead(const QByteArray& head);

    explicit HttpStream(const HttpMessage& message, const Limits& limits = defaultLimits());
    ~HttpStream();
    HttpStream(const HttpStream&) = delete;
    HttpStream& operator=(const HttpStream&) = delete;

    // Later calls replace earlier ones; the request line then carries the absolute URI.
    void setProxy(const QString& host, int port);

    // Connects (within connectMs) and writes the head and the body in bounded slices; a body's
    // file range is read slice by slice as the socket takes it. A range that cannot be read whole
    // fails with EIO.
    bool open();

    // Reads at most maxBytes of the body, waiting up to waitMs for some to arrive. Returns the
    // count; 0 when nothing came within the wait or the body is complete (status() AtEnd: the
    // server closed, or "Content-Length" bytes are in); -1 on an error (error() tells).
    qint64 read(char* buffer, qint64 maxBytes, int waitMs);

    Status status() const { return m_status; }
    Error error() const { return m_error; }
    // True when open() gave up because the connection did not open within connectMs.
    bool connectTimedOut() const { return m_connectTimedOut; }
    const Limits& limits() const { return m_limits; }
    // 0 until the reply head is in.
    int statusCode() const { return m_statusCode; }
    // Without its line end; nullopt until the reply head is in.
    std::optional<QString> statusLine() const { return m_statusLine; }

    void close();

private:
    bool connectSocket();
    bool writeBytes(const char* data, qint64 size);
    bool writeFileRange(const HttpFileRange& range);
    bool waitUntilWritten(qint64 highWater);
    bool pullHead();
    qint64 takeBody(char* buffer, qint64 maxBytes);
    bool bodyIsComplete() const;
    void failWithSocketError();
    void fail(ErrorDomain domain, int code);

    HttpMessage m_message;
    Limits m_limits;
    QString m_proxyHost;
    int m_proxyPort = 0;
    std::unique_ptr<QTcpSocket> m_socket;
    Status m_status = Status::NotOpen;
    Error m_error;
    QByteArray m_head; // reply head lines until the empty line is in
    bool m_headDone = false;
    bool m_connectTimedOut = false;
    int m_statusCode = 0;
    std::optional<QString> m_statusLine;
    std::optional<qint64> m_contentLength;
    qint64 m_bodyRead = 0;
};

} // namespace Platform
