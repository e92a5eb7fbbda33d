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
    int readMs = 10'000;                       // for a whole message after connecting, and for a handler to take it
    int probeMs = 1'000;                       // to tell a live socket from a stale one
};

// The per-user socket on which a running copy of an application bundle takes "open" and
// "drop files" commands. It lives in the private temporary folder, is named from a hash of the
// bundle's canonical path and the user id, and takes connections only from processes of the
// same user. A connection carries one framed message (EndpointMessage) and gets one reply
// {"status", "message"}: the handler's verdict on the command, or a refusal of a message that
// is no command. The handler runs on the endpoint's (the main) thread as soon as the message is
// complete, and decides at once: the sender waits for the verdict, so the handler opens no modal
// window inside the call (it defers alerts to the event loop).
class ApplicationEndpoint {
public:
    // A reply's reason is cut after this many characters.
    static constexpr qsizetype kMaxReplyMessageChars = 8'000;
    using Limits = ApplicationEndpointLimits;

    enum class ListenResult { Listening, AnotherCopyRunning, Failed };

    using Handler = std::function<ScriptCommand::Verdict(const ScriptCommand&)>;

    explicit ApplicationEndpoint(const QString& bundlePath, const Limits& limits = Limits());
    ~ApplicationEndpoint();
    ApplicationEndpoint(const ApplicationEndpoint&) = delete;
    ApplicationEndpoint& operator=(const ApplicationEndpoint&) = delete;

    // Listens on the bundle's socket, removing one left behind by a copy that ended without
    // closing it. AnotherCopyRunning when a copy of the bundle answers there. Failed when it
    // cannot listen; errorString() then says why, and the reason is logged once.
    ListenResult listen();
    bool isListening() const;
    QString errorString() const;
    // After a listen that did not find another copy: tells the process that started this copy
    // to take a command, if one waits for that (StartReport), that it listens or why it cannot.
    // True when one waited; such a copy ends when it cannot listen.
    bool reportToStarter() const;

    // A command received before a handler is set waits, its sender unanswered, and is handed to
    // the handler (in order of arrival) when it is set; one that waits longer than the read limit
    // is refused with kNotReadyMessage.
    void setHandler(Handler handler);
    static inline const QString kNotReadyMessage = QStringLiteral("The application is not ready for commands.");

    // The socket of the bundle's copies for this user; nullopt when there is no private folder
    // (*reason, when given, says why).
    static std::optional<QString> socketPathForBundle(const QString& bundlePath, QString* reason = nullptr);
    // The longest socket path, in bytes, that can be listened on.
    static qsizetype maxSocketPathBytes();
    // Whether the process at the other end of a connected local socket runs as this user.
    static bool peerIsThisUser(qintptr socketDescriptor);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Platform
