/*
 * Takes commands for a bundle over a local socket and sends back verdicts. listen() settles under
 * a file lock which copy owns the socket. Each accepted connection gets a shared record and one
 * timer; readFrom() gathers bytes until a frame is whole, decodes it and gives the command to
 * take(), which asks the handler or parks the connection until setHandler() is called. Replies go
 * out through answer(), which also starts the close, and the disconnected signal then frees the
 * socket. Signals and the waiting list belong to one thread, so setHandler() must be called there
 * too.
 */
#include "Platform/ApplicationEndpoint.h"

#include "Platform/EndpointMessage.h"
#include "Platform/Folders.h"
#include "Platform/Log.h"
#include "Platform/StartReport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace Platform {

namespace SK = ScriptCommandKeys;

namespace {

// Held while a copy checks for a live socket, removes a stale one and starts listening, so that
// two copies starting together cannot remove each other's socket.
class ListenLock {
public:
    // Blocks until any other holder lets go. On failure the descriptor ends as -1 and
    // errorString() has the reason, so callers check isHeld().
    explicit ListenLock(const QString& path)
    {
        // O_NOFOLLOW refuses a symbolic link at this name. O_CLOEXEC matters because a flock
        // belongs to the open file: a started program that inherited the descriptor would keep the
        // lock held after this object closed its own.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        struct stat st {};
        // The check is made on the open descriptor rather than the path, so the file examined is
        // the one that gets locked.
        if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
            m_error = u"not a file of this user"_s;
        } else if (::flock(m_fd, LOCK_EX) != 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
        } else {
            return;
        }
        ::close(m_fd);
        m_fd = -1;
    }
    // Closing the descriptor releases the lock. The file itself stays, since deleting it could let
    // two copies hold locks on different files of the same name.
    ~ListenLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ListenLock(const ListenLock&) = delete;
    ListenLock& operator=(const ListenLock&) = delete;
    bool isHeld() const { return m_fd >= 0; }
    QString errorString() const { return m_error; }

private:
    int m_fd = -1;
    QString m_error;
};

enum class SocketFileState { Missing, Socket, Other };

SocketFileState socketFileState(const QString& path)
{
    // lstat does not follow links, so a symbolic link counts as Other even when it leads to a
    // socket. Any lstat failure counts as Missing.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return SocketFileState::Missing;
    return S_ISSOCK(st.st_mode) && st.st_uid == ::getuid() ? SocketFileState::Socket : SocketFileState::Other;
}

// A socket file left by an ended process refuses the connection, while a listening one accepts it.
// The probe sends nothing, so the running copy just sees a connection that closes.
bool answersOnSocket(const QString& path, int waitMs)
{
    QLocalSocket probe;
    probe.connectToServer(path);
    const bool connected = probe.waitForConnected(waitMs);
    probe.abort();
    return connected;
}

// What the endpoint knows of one connection while it waits for the message and its verdict.
struct Connection {
    // Becomes null when the socket is deleted, which answer() checks before using the socket or
    // the timer it owns.
    QPointer<QLocalSocket> socket;
    QTimer* deadline = nullptr; // a child of the socket
    QByteArray received;
    std::optional<ScriptCommand> waiting; // a whole command that waits for a handler
    // Once set, readFrom() discards further bytes, so a connection gets one reply at most.
    bool answered = false;
};

// Answers the connection's one message and closes it once the reply is written.
// A reason the reply can always carry and the sender always take: control characters other than
// TAB and line feed (NUL among them, which a property list cannot hold) are written as \uXXXX, and
// a long reason is cut well inside the sender's reply limit.
QString replyMessage(const QString& message)
{
    QString text;
    for (const QChar c : message) {
        const char16_t code = c.unicode();
        const bool control = (code < 0x20 && code != u'\t' && code != u'\n') || (code >= 0x7f && code < 0xa0);
        text += control ? u"\\u"_s + QString::number(code, 16).rightJustified(4, u'0') : QString(c);
        if (text.size() > ApplicationEndpoint::kMaxReplyMessageChars) {
            text.truncate(ApplicationEndpoint::kMaxReplyMessageChars);
            return text + u"…"_s;
        }
    }
    return text;
}

// The record is brought to its final state before the socket is touched, because closing can emit
// disconnected, whose slot runs forget(). disconnectFromServer() lets pending bytes go out first;
// abort() here would lose the reply.
void answer(Connection& connection, const ScriptCommand::Verdict& verdict)
{
    if (!connection.socket)
        return;
    connection.answered = true;
    connection.received.clear();
    connection.waiting.reset();
    connection.deadline->stop();
    connection.socket->write(
        EndpointMessage::frame({{SK::kStatus, verdict.status}, {SK::kMessage, replyMessage(verdict.message)}}));
    connection.socket->disconnectFromServer();
}

} // namespace

struct ApplicationEndpoint::Private {
    QString bundlePath;
    Limits limits;
    QLocalServer server;
    QString lockPath; // of the socket listened on
    Handler handler;
    // Connections whose commands wait for a handler, in order of arrival.
    std::vector<std::shared_ptr<Connection>> waiting;
    QString error;

    void acceptConnections();
    void watch(QLocalSocket* socket);
    void readFrom(const std::shared_ptr<Connection>& connection);
    void take(const std::shared_ptr<Connection>& connection, const ScriptCommand& command);
    void expire(Connection& connection);
    void forget(const Connection* connection);
    ListenResult fail(const QString& reason);
};

void ApplicationEndpoint::Private::acceptConnections()
{
    // One newConnection signal may stand for several pending connections, so the queue is emptied.
    while (QLocalSocket* socket = server.nextPendingConnection()) {
        // Checked before watch(), so nothing another user sends is read or decoded.
        if (!peerIsThisUser(socket->socketDescriptor())) {
            Log::line(u"##### refused a connection to the application endpoint from another user"_s);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        watch(socket);
    }
}

void ApplicationEndpoint::Private::watch(QLocalSocket* socket)
{
    // The record is shared by the slots below and, while a command is parked, by the waiting list.
    // The slots have the socket as context and the timer is its child, so both go away with the
    // socket.
    auto connection = std::make_shared<Connection>();
    connection->socket = socket;
    connection->deadline = new QTimer(socket);
    connection->deadline->setSingleShot(true);
    QObject::connect(connection->deadline, &QTimer::timeout, socket, [this, connection] { expire(*connection); });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, [this, socket, connection] {
        forget(connection.get());
        socket->deleteLater();
    });
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, connection] { readFrom(connection); });
    // Started once and not restarted when bytes arrive, so a slow sender cannot stretch the limit.
    // The same run goes on while a complete command waits for a handler.
    connection->deadline->start(limits.readMs);
    // Bytes that came before readyRead was connected may raise no further signal, so they are read
    // here.
    if (socket->bytesAvailable() > 0)
        readFrom(connection);
}

void ApplicationEndpoint::Private::readFrom(const std::shared_ptr<Connection>& connection)
{
    QLocalSocket& socket = *connection->socket;
    // After one whole message the rest is read and dropped, so that it does not pile up in the
    // socket's buffer.
    if (connection->answered || connection->waiting) {
        socket.readAll();
        return;
    }
    // Never more than one frame of the largest size is kept.
    const qint64 room = EndpointMessage::kLengthBytes + limits.maxMessageBytes - connection->received.size();
    connection->received += socket.read(std::min(socket.bytesAvailable(), room + 1));
    qsizetype frameBytes = 0;
    switch (EndpointMessage::check(connection->received, limits.maxMessageBytes, &frameBytes)) {
    case EndpointMessage::State::Incomplete:
        return;
    case EndpointMessage::State::TooLarge:
        Log::line(u"##### application endpoint: message too large"_s);
        answer(*connection, ScriptCommand::Verdict::refused(u"The message is too large."_s));
        return;
    case EndpointMessage::State::Complete:
        break;
    }
    // Stands when decoding fails; fromMessage() gets its address to put a more exact reason there.
    QString refusal = u"The message is no property-list dictionary."_s;
    // Cut to the frame's own length, so bytes that follow it in the same read do not reach the
    // decoder.
    const std::optional<PlistDict> message = EndpointMessage::decode(connection->received.left(frameBytes));
    const std::optional<ScriptCommand> command =
        message ? ScriptCommand::fromMessage(*message, &refusal) : std::optional<ScriptCommand>();
    if (!command) {
        Log::line(u"##### application endpoint: refused a command: "_s + refusal);
        answer(*connection, ScriptCommand::Verdict::refused(refusal));
        return;
    }
    take(connection, *command);
}

// With a handler the reply is sent within this call. Without one the raw bytes are freed and only
// the decoded command is kept.
void ApplicationEndpoint::Private::take(const std::shared_ptr<Connection>& connection, const ScriptCommand& command)
{
    if (handler) {
        answer(*connection, handler(command));
        return;
    }
    connection->received.clear();
    connection->waiting = command;
    waiting.push_back(connection);
}

// A parked command gets a refusal as its reply, while a sender whose message never became whole is
// cut off without one.
void ApplicationEndpoint::Private::expire(Connection& connection)
{
    if (connection.waiting) {
        Log::line(u"##### application endpoint: no handler took a command in time"_s);
        // Must leave the list before answer() clears the command, as setHandler() dereferences the
        // command of every listed connection.
        forget(&connection);
        answer(connection, ScriptCommand::Verdict::refused(kNotReadyMessage));
        return;
    }
    Log::line(u"##### application endpoint: no whole message in time"_s);
    connection.socket->abort();
    connection.socket->deleteLater();
}

void ApplicationEndpoint::Private::forget(const Connection* connection)
{
    std::erase_if(waiting, [connection](const std::shared_ptr<Connection>& each) { return each.get() == connection; });
}

// The failure returns of listen() go through here, which keeps errorString() and the log in step.
ApplicationEndpoint::ListenResult ApplicationEndpoint::Private::fail(const QString& reason)
{
    error = reason;
    Log::line(u"##### the application endpoint cannot listen: "_s + reason);
    return ListenResult::Failed;
}

ApplicationEndpoint::ApplicationEndpoint(const QString& bundlePath, const Limits& limits)
    : d(std::make_unique<Private>())
{
    d->bundlePath = bundlePath;
    d->limits = limits;
    QObject::connect(&d->server, &QLocalServer::newConnection, &d->server, [this] { d->acceptConnections(); });
}

ApplicationEndpoint::~ApplicationEndpoint()
{
    // Closing removes the socket file by its name. Under the lock, a copy starting meanwhile finds
    // this socket live or finds none, and so never loses a socket of its own to this removal.
    if (d->server.isListening()) {
        const ListenLock lock(d->lockPath);
        d->server.close();
    }
}

// The lock is held from the look at the socket file until return. Were it released between the
// probe and listen(), another copy could start listening in the gap and have its socket removed by
// this one.
ApplicationEndpoint::ListenResult ApplicationEndpoint::listen()
{
    d->error.clear();
    QString reason;
    const std::optional<QString> path = socketPathForBundle(d->bundlePath, &reason);
    if (!path)
        return d->fail(reason);
    // Counted in encoded bytes, because a non-ASCII character in the folder name takes more than
    // one.
    if (const qsizetype bytes = QFile::encodeName(*path).size(); bytes > maxSocketPathBytes())
        return d->fail(u"the socket path is too long (%1 bytes, at most %2): %3"_s.arg(bytes)
                           .arg(maxSocketPathBytes())
                           .arg(*path));
    const QString lockPath = *path + u".lock"_s;
    const ListenLock lock(lockPath);
    if (!lock.isHeld())
        return d->fail(u"cannot lock "_s + lockPath + u" ("_s + lock.errorString() + u')');
    switch (socketFileState(*path)) {
    case SocketFileState::Missing:
        break;
    // A foreign file is left in place; only a socket of this user that does not answer is removed.
    case SocketFileState::Other:
        return d->fail(u"something other than our socket is in the way: "_s + *path);
    case SocketFileState::Socket:
        if (answersOnSocket(*path, d->limits.probeMs))
            return ListenResult::AnotherCopyRunning;
        QLocalServer::removeServer(*path);
        break;
    }
    // Limits the socket file to this user, and takes effect only when set before listen().
    d->server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!d->server.listen(*path))
        return d->fail(u"cannot listen on "_s + *path + u": "_s + d->server.errorString());
    // Stored only on success; the destructor reads it only while the server listens.
    d->lockPath = lockPath;
    return ListenResult::Listening;
}

bool ApplicationEndpoint::isListening() const
{
    return d->server.isListening();
}

QString ApplicationEndpoint::errorString() const
{
    return d->error;
}

bool ApplicationEndpoint::reportToStarter() const
{
    return StartReport::send(isListening() ? StartReport::listening() : StartReport::failed(errorString()));
}

// An empty handler is allowed: commands that arrive afterwards are parked again.
void ApplicationEndpoint::setHandler(Handler handler)
{
    d->handler = std::move(handler);
    if (!d->handler)
        return;
    std::vector<std::shared_ptr<Connection>> waiting;
    // The list is moved out first, because answering can close a socket at once and make forget()
    // erase from d->waiting, which would upset a loop running over it.
    waiting.swap(d->waiting);
    for (const std::shared_ptr<Connection>& connection : waiting)
        answer(*connection, d->handler(*connection->waiting));
}

std::optional<QString> ApplicationEndpoint::socketPathForBundle(const QString& bundlePath, QString* reason)
{
    const std::optional<QString> folder = Folders::privateTemporaryFolder(reason);
    if (!folder)
        return std::nullopt;
    const QFileInfo info(bundlePath);
    // Resolves symbolic links, so copies started through different paths to one bundle share a
    // socket. It is empty for a path that does not exist, and the cleaned absolute path is used
    // then.
    const QString canonical = info.canonicalFilePath();
    const QString name = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(name.toUtf8());
    // Keeps the path and the user id apart: without it, a path ending in 1 with id 000 and the
    // same path without the 1 with id 1000 would hash alike.
    hash.addData(QByteArrayView("\n"));
    hash.addData(QByteArray::number(::getuid()));
    // 32 hex digits keep 128 bits of the hash and the path short: with "/endpoint-" they add 42
    // bytes to the folder.
    return *folder + u"/endpoint-"_s + QString::fromLatin1(hash.result().toHex().left(32));
}

// On Linux sun_path has 108 bytes, so the result is 106.
qsizetype ApplicationEndpoint::maxSocketPathBytes()
{
    // sun_path holds the path and its terminating NUL; QLocalServer refuses a path that leaves no
    // byte beyond the NUL as well, so one more is kept free.
    return qsizetype(sizeof(sockaddr_un::sun_path)) - 2;
}

// The kernel supplies the credentials, as they were when the connection was made, so the peer
// cannot choose them. A bad descriptor, a failed query or a short result counts as another user.
bool ApplicationEndpoint::peerIsThisUser(qintptr socketDescriptor)
{
    struct ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (socketDescriptor < 0 ||
        ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof(credentials))
        return false;
    return credentials.uid == ::getuid();
}

} // namespace Platform
