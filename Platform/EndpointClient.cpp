/*
 * Carries one command to a running application over a local socket and brings back its reply,
 * blocking at each wait. connectToApplication() must succeed first; send() then frames the
 * command, writes it in slices and reads one framed reply. Once the command is written the socket
 * is dropped, whatever came back, so the next command needs a new connection. A step that fails
 * leaves its reason in m_error.
 */
#include "Platform/EndpointClient.h"

#include "Platform/ApplicationEndpoint.h"
#include "Platform/EndpointMessage.h"
#include "Platform/Log.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalSocket>

using namespace Qt::StringLiterals;

namespace Platform {

namespace SK = ScriptCommandKeys;

namespace {

// Caps both a single write and the backlog at which another is allowed, so the socket holds less
// than 128 KiB unsent.
constexpr qint64 kWriteSliceBytes = 64 * 1024;

} // namespace

EndpointClient::EndpointClient(const Limits& limits) : m_limits(limits) {}

// Defined here, where QLocalSocket is a complete type, as deleting it through the unique_ptr
// requires.
EndpointClient::~EndpointClient() = default;

bool EndpointClient::connectToApplication(const QString& bundlePath)
{
    // The old connection goes first, so that a failed attempt leaves none for send() to use.
    m_socket.reset();
    const std::optional<QString> path = ApplicationEndpoint::socketPathForBundle(bundlePath);
    if (!path) {
        m_error = u"There is no private folder for the application's endpoint."_s;
        return false;
    }
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(*path);
    if (!socket->waitForConnected(m_limits.connectMs)) {
        m_error = u"The application is not running."_s;
        return false;
    }
    if (!ApplicationEndpoint::peerIsThisUser(socket->socketDescriptor())) {
        Log::line(u"##### the endpoint of "_s + bundlePath + u" belongs to another user"_s);
        m_error = u"The application's endpoint belongs to another user."_s;
        return false;
    }
    m_socket = std::move(socket);
    return true;
}

std::optional<EndpointClient::Reply> EndpointClient::send(const ScriptCommand& command)
{
    // Cleared before any early return, so that wasSent() never answers for an earlier command.
    m_sent = false;
    if (!m_socket) {
        m_error = u"Not connected to the application."_s;
        return std::nullopt;
    }
    const QByteArray frame = EndpointMessage::frame(command.toMessage());
    if (frame.isEmpty()) {
        m_error = u"The command cannot be written."_s;
        return std::nullopt;
    }
    if (!writeInSlices(frame))
        return std::nullopt;
    // Set before the reply is read: if that fails, the caller can still tell that the application
    // may have acted on the command.
    m_sent = true;
    const std::optional<QByteArray> replyFrame = readReplyFrame();
    m_socket.reset();
    if (!replyFrame)
        return std::nullopt;
    const std::optional<PlistDict> reply = EndpointMessage::decode(*replyFrame);
    if (!reply || !reply->value(SK::kStatus).isInteger() || !reply->value(SK::kMessage).isString()) {
        m_error = u"The application's reply is not well-formed."_s;
        return std::nullopt;
    }
    return Reply{reply->value(SK::kStatus).toInt(), reply->value(SK::kMessage).toString()};
}

bool EndpointClient::writeInSlices(const QByteArray& bytes)
{
    qsizetype written = 0;
    // Two counts must run out: the bytes not yet handed to the socket and those it still holds. A
    // frame of 150,000 bytes goes in slices of 65,536, 65,536 and 18,928.
    while (written < bytes.size() || m_socket->bytesToWrite() > 0) {
        if (written < bytes.size() && m_socket->bytesToWrite() < kWriteSliceBytes) {
            const qint64 slice = std::min<qint64>(kWriteSliceBytes, bytes.size() - written);
            if (m_socket->write(bytes.constData() + written, slice) != slice)
                break;
            written += slice;
            continue;
        }
        // The limit starts afresh at each wait, so a slow reader is tolerated while some bytes
        // keep moving.
        if (!m_socket->waitForBytesWritten(m_limits.writeStallMs))
            break;
    }
    if (written == bytes.size() && m_socket->bytesToWrite() == 0)
        return true;
    m_error = u"The command could not be sent to the application."_s;
    m_socket.reset();
    return false;
}

std::optional<QByteArray> EndpointClient::readReplyFrame()
{
    // One deadline covers the whole reply, so bytes that trickle in do not extend it.
    QDeadlineTimer deadline(m_limits.replyMs);
    QByteArray received;
    for (;;) {
        qsizetype frameBytes = 0;
        switch (EndpointMessage::check(received, m_limits.maxReplyBytes, &frameBytes)) {
        case EndpointMessage::State::Complete:
            return received.left(frameBytes);
        case EndpointMessage::State::TooLarge:
            m_error = u"The application's reply is too large."_s;
            return std::nullopt;
        case EndpointMessage::State::Incomplete:
            break;
        }
        // Bytes already buffered are read even when the connection has closed, so a reply followed
        // at once by a disconnect still counts.
        if (m_socket->bytesAvailable() == 0 &&
            (m_socket->state() != QLocalSocket::ConnectedState ||
             !m_socket->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))) {
            m_error = deadline.hasExpired() ? u"The application did not answer in time."_s
                                            : u"The application closed the connection without an answer."_s;
            return std::nullopt;
        }
        // Asks for no more than one byte beyond the largest frame, 65,541 in all by default. The
        // count stays above zero, because check() has settled the frame before that many bytes are
        // held.
        received += m_socket->read(EndpointMessage::kLengthBytes + m_limits.maxReplyBytes - received.size() + 1);
    }
}

bool EndpointClient::handOverToRunningCopy(const QString& bundlePath, const QStringList& paths, const Limits& limits)
{
    EndpointClient client(limits);
    if (!client.connectToApplication(bundlePath))
        return false;
    QStringList absolutePaths;
    // The running copy may have another current folder, where a relative path would name a
    // different file.
    for (const QString& path : paths)
        absolutePaths << QFileInfo(path).absoluteFilePath();
    const std::optional<Reply> reply = client.send(ScriptCommand::open(absolutePaths));
    if (!reply || reply->status != SK::kStatusAccepted) {
        Log::line(u"##### could not hand the documents to the running copy: "_s +
                  (reply ? reply->message : client.errorString()));
        return false;
    }
    return true;
}

} // namespace Platform
