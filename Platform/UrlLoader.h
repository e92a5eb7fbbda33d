#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <utility>

namespace Platform {

// One HTTP POST on the calling thread. The wait runs a local event loop inside a modal session
// that excludes user input, so the thread's timers and other sources are served meanwhile (on
// the main thread, delayed performs are held). Redirects are not followed and nothing is cached.
// The proxy is the system's (SystemProxySettings::current()), set on the request explicitly and
// bypassed when the exceptions list holds the host; no other proxy is ever used.
class UrlLoader {
public:
    // Time limits and the body cap, as data a test shortens.
    struct Limits {
        int idleMs = 30'000;   // without a byte sent or received
        int totalMs = 120'000; // the whole exchange
        qint64 maxBodyBytes = 16 * 1024 * 1024;
    };

    struct Request {
        QUrl url;
        // The server's host as written, for the proxy exceptions; empty: the URL's host.
        QString hostAsTyped;
        // Header fields in the order they are set; a field set twice keeps its last value.
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        Limits limits;
    };

    // What ended an exchange without a usable reply. An HTTP error status is no failure: it is
    // in Response::httpStatus with its body; a 401 is the exception (a challenge, below).
    enum class Failure { None, InvalidUrl, Connection, TimedOut, TooLarge, Authentication };

    // A 401 reply. previousFailureCount: the challenges of this exchange answered before it.
    struct Challenge {
        QString realm;
        int previousFailureCount = 0;
    };
    struct Credential {
        QString user;
        QString password;
    };
    // Answers an authentication challenge: the request is sent again with the credential as a
    // Basic "Authorization" field, an empty user name and password too ("Og=="); nullopt cancels
    // it and ends the exchange with Failure::Authentication (so does a 401 without a handler).
    using ChallengeHandler = std::function<std::optional<Credential>(const Challenge&)>;

    struct Response {
        Failure failure = Failure::None;
        QString errorText;
        int httpStatus = 0;            // 0 when no reply head came
        QList<QNetworkCookie> cookies; // set by the reply for its URL
        QByteArray body;

        bool failed() const { return failure != Failure::None; }
    };

    static Response post(const Request& request, const ChallengeHandler& onChallenge = {});
};

} // namespace Platform
