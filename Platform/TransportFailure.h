#pragma once

#include <QString>
#include <utility>
#include <variant>

namespace Platform {

// Why one HTTP exchange gave no usable reply, told apart so that a caller can say what happened:
// a server that is not there, one that went silent, a reply that broke off, a document that
// changed under the sender, or the user's own abort.
struct TransportFailure {
    enum class Kind {
        Refused,          // nothing listens at the address
        Reset,            // closed or reset by the server before any reply byte came
        Unreachable,      // no such host, no route, or no address to connect to
        ConnectTimeout,   // the connection did not open within the connect limit
        WriteTimeout,     // the server took no request byte for the write-stall limit
        FirstDataTimeout, // no reply byte within the first-data limit
        IdleTimeout,      // a reply of known length paused longer than the idle limit
        OverallTimeout,   // the reply was not complete within the overall limit after the request
        CutReply,         // closed inside the head or before "Content-Length" body bytes came
        ReplyTooLarge,    // the body passed the reply cap
        BadHead,          // the head is no HTTP response head
        BadStatus,        // a status other than 200 (httpStatus)
        BadRequest,       // the request could not be formed (a body the server encoding cannot hold)
        LocalFile,        // the body's file range could not be read whole: the file changed or failed
        Aborted,          // the caller's abort token was set
    };

    Kind kind = Kind::Reset;
    // The POSIX error behind it, where there is one (ECONNREFUSED, ECONNRESET, ETIMEDOUT, EIO...).
    int posixCode = 0;
    // The reply's status code for BadStatus.
    int httpStatus = 0;

    bool isTimeout() const
    {
        return kind == Kind::ConnectTimeout || kind == Kind::WriteTimeout || kind == Kind::FirstDataTimeout ||
               kind == Kind::IdleTimeout || kind == Kind::OverallTimeout;
    }
    // The kind's name for log lines, with the status or POSIX code: "cut reply", "status 500".
    QString describe() const;
};

// A value, or the failure that took its place.
template <typename T> class TransportResult {
public:
    TransportResult(T value) : m_state(std::move(value)) {}
    TransportResult(TransportFailure failure) : m_state(failure) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const { return std::get<0>(m_state); }
    const T& operator*() const { return value(); }
    const T* operator->() const { return &value(); }
    const TransportFailure& failure() const { return std::get<1>(m_state); }

private:
    std::variant<T, TransportFailure> m_state;
};

} // namespace Platform
