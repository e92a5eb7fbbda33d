#pragma once

#include "Platform/ScriptCommand.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QLocalSocket;

namespace Platform {

// Time limits in milliseconds and the reply size cap of EndpointClient; tests shorten them.
struct EndpointClientLimits {
    int connectMs = 2'000;
    int writeStallMs = 10'000; // a write that makes no progress this long fails
    int replyMs = 30'000;
    qint64 maxReplyBytes = 64 * 1024;
};

// The sending side of the application endpoint (ApplicationEndpoint): one connection, one
// command, one reply. Every wait blocks the calling thread, with no event loop, up to its limit.
class EndpointClient {
public:
    using Limits = EndpointClientLimits;

    using Reply = ScriptCommand::Verdict;

    explicit EndpointClient(const Limits& limits = Limits());
    ~EndpointClient();
    EndpointClient(const EndpointClient&) = delete;
    EndpointClient& operator=(const EndpointClient&) = delete;

    // Connects to the endpoint of the bundle's running copy; false when none of this user's
    // listens there.
    bool connectToApplication(const QString& bundlePath);
    // Sends the command over the connection and waits for the reply; nullopt (errorString()
    // tells why) when it could not be sent or no well-formed reply came.
    std::optional<Reply> send(const ScriptCommand& command);
    QString errorString() const { return m_error; }
    // Whether the last send wrote the whole command, whatever came back.
    bool wasSent() const { return m_sent; }

    // What a second launch of an application does with its command-line paths: hands them, as
    // absolute paths, to the bundle's running copy in an "open" command. True when a running
    // copy accepted them; the second copy then ends.
    static bool handOverToRunningCopy(const QString& bundlePath, const QStringList& paths,
                                      const Limits& limits = Limits());

private:
    bool writeInSlices(const QByteArray& bytes);
    std::optional<QByteArray> readReplyFrame();

    Limits m_limits;
    std::unique_ptr<QLocalSocket> m_socket;
    QString m_error;
    bool m_sent = false;
};

} // namespace Platform
