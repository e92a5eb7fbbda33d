#pragma once

#include "Platform/ScriptCommand.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace Platform {

// Limits of ApplicationEndpoint (milliseconds, bytes); tests shorten them.
struct ApplicationEndpointLimits {
    qint64 maxMessageBytes = 16 * 1024 * 1024; // of one message's property list
    int readMs = 10'000;                       // for a whole message after connecting
    int probeMs = 1'000;                       // to tell a live socket from a stale one
};

// The per-user socket on which a running copy of an application bundle takes "open" and
// "drop files" commands. It lives in the private temporary folder, is named from a hash of the
// bundle's canonical path and the user id, and takes connections only from processes of the
// same user. A connection carries one framed message (EndpointMessage) and gets one reply
// {"status", "message"}; the command itself is handed to the handler from the event loop after
// the reply, so a handler that opens an alert does not hold the sender.
class ApplicationEndpoint {
public:
    using Limits = ApplicationEndpointLimits;

    enum class ListenResult { Listening, AnotherCopyRunning, Failed };

    using Handler = std::function<void(const ScriptCommand&)>;

    explicit ApplicationEndpoint(const QString& bundlePath, const Limits& limits = Limits());
    ~ApplicationEndpoint();
    ApplicationEndpoint(const ApplicationEndpoint&) = delete;
    ApplicationEndpoint& operator=(const ApplicationEndpoint&) = delete;

    // Listens on the bundle's socket, removing one left behind by a copy that ended without
    // closing it. AnotherCopyRunning when a copy of the bundle answers there.
    ListenResult listen();
    bool isListening() const;

    // Commands received before a handler is set wait, and are handed to it in order from the
    // event loop once it is.
    void setHandler(Handler handler);

    // The socket of the bundle's copies for this user; nullopt when there is no private folder.
    static std::optional<QString> socketPathForBundle(const QString& bundlePath);
    // Whether the process at the other end of a connected local socket runs as this user.
    static bool peerIsThisUser(qintptr socketDescriptor);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Platform
