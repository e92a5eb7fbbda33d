#include "Platform/ApplicationEndpoint.h"

#include "Platform/EndpointMessage.h"
#include "Platform/Folders.h"
#include "Platform/Log.h"
#include "Platform/RunLoop.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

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
    explicit ListenLock(const QString& path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        struct stat st {};
        if (m_fd >= 0 && (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid() ||
                          ::flock(m_fd, LOCK_EX) != 0)) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~ListenLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ListenLock(const ListenLock&) = delete;
    ListenLock& operator=(const ListenLock&) = delete;
    bool isHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

enum class SocketFileState { Missing, Socket, Other };

SocketFileState socketFileState(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return SocketFileState::Missing;
    return S_ISSOCK(st.st_mode) && st.st_uid == ::getuid() ? SocketFileState::Socket : SocketFileState::Other;
}

bool answersOnSocket(const QString& path, int waitMs)
{
    QLocalSocket probe;
    probe.connectToServer(path);
    const bool connected = probe.waitForConnected(waitMs);
    probe.abort();
    return connected;
}

// What the endpoint knows of one connection while it waits for the message.
struct Connection {
    QLocalSocket* socket = nullptr;
    QTimer* deadline = nullptr;
    QByteArray received;
    bool answered = false;
};

// Answers the connection's one message and closes it once the reply is written.
void answer(Connection& connection, int status, const QString& message)
{
    connection.answered = true;
    connection.received.clear();
    connection.deadline->stop();
    connection.socket->write(EndpointMessage::frame({{SK::kStatus, status}, {SK::kMessage, message}}));
    connection.socket->disconnectFromServer();
}

} // namespace

struct ApplicationEndpoint::Private {
    QString bundlePath;
    Limits limits;
    QLocalServer server;
    Handler handler;
    std::vector<ScriptCommand> waiting;

    void acceptConnections();
    void watch(QLocalSocket* socket);
    void readFrom(Connection& connection);
    void deliverLater(const ScriptCommand& command);
};

void ApplicationEndpoint::Private::acceptConnections()
{
    while (QLocalSocket* socket = server.nextPendingConnection()) {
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
    auto connection = std::make_shared<Connection>();
    connection->socket = socket;
    connection->deadline = new QTimer(socket);
    connection->deadline->setSingleShot(true);
    QObject::connect(connection->deadline, &QTimer::timeout, socket, [socket] {
        Log::line(u"##### application endpoint: no whole message in time"_s);
        socket->abort();
        socket->deleteLater();
    });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, connection] { readFrom(*connection); });
    connection->deadline->start(limits.readMs);
    if (socket->bytesAvailable() > 0)
        readFrom(*connection);
}

void ApplicationEndpoint::Private::readFrom(Connection& connection)
{
    QLocalSocket& socket = *connection.socket;
    if (connection.answered) {
        socket.readAll();
        return;
    }
    // Never more than one frame of the largest size is kept.
    const qint64 room = EndpointMessage::kLengthBytes + limits.maxMessageBytes - connection.received.size();
    connection.received += socket.read(std::min(socket.bytesAvailable(), room + 1));
    qsizetype frameBytes = 0;
    switch (EndpointMessage::check(connection.received, limits.maxMessageBytes, &frameBytes)) {
    case EndpointMessage::State::Incomplete:
        return;
    case EndpointMessage::State::TooLarge:
        Log::line(u"##### application endpoint: message too large"_s);
        answer(connection, SK::kStatusRefused, u"The message is too large."_s);
        return;
    case EndpointMessage::State::Complete:
        break;
    }
    QString error = u"The message is no property-list dictionary."_s;
    const std::optional<PlistDict> message = EndpointMessage::decode(connection.received.left(frameBytes));
    const std::optional<ScriptCommand> command =
        message ? ScriptCommand::fromMessage(*message, &error) : std::optional<ScriptCommand>();
    if (!command) {
        Log::line(u"##### application endpoint: refused a command: "_s + error);
        answer(connection, SK::kStatusRefused, error);
        return;
    }
    answer(connection, SK::kStatusAccepted, QString());
    deliverLater(*command);
}

void ApplicationEndpoint::Private::deliverLater(const ScriptCommand& command)
{
    if (!handler) {
        waiting.push_back(command);
        return;
    }
    RunLoop::performAfterDelay([this, command] { handler(command); }, 0, &server);
}

ApplicationEndpoint::ApplicationEndpoint(const QString& bundlePath, const Limits& limits)
    : d(std::make_unique<Private>())
{
    d->bundlePath = bundlePath;
    d->limits = limits;
    QObject::connect(&d->server, &QLocalServer::newConnection, &d->server, [this] { d->acceptConnections(); });
}

ApplicationEndpoint::~ApplicationEndpoint() = default;

ApplicationEndpoint::ListenResult ApplicationEndpoint::listen()
{
    const std::optional<QString> path = socketPathForBundle(d->bundlePath);
    if (!path)
        return ListenResult::Failed;
    if (QFile::encodeName(*path).size() >= qsizetype(sizeof(sockaddr_un::sun_path))) {
        Log::line(u"##### the endpoint path is too long for a socket: "_s + *path);
        return ListenResult::Failed;
    }
    const ListenLock lock(*path + u".lock"_s);
    if (!lock.isHeld()) {
        Log::line(u"##### cannot lock the endpoint of "_s + d->bundlePath);
        return ListenResult::Failed;
    }
    switch (socketFileState(*path)) {
    case SocketFileState::Missing:
        break;
    case SocketFileState::Other:
        Log::line(u"##### something other than our socket is in the way: "_s + *path);
        return ListenResult::Failed;
    case SocketFileState::Socket:
        if (answersOnSocket(*path, d->limits.probeMs))
            return ListenResult::AnotherCopyRunning;
        QLocalServer::removeServer(*path);
        break;
    }
    d->server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!d->server.listen(*path)) {
        Log::line(u"##### cannot listen on "_s + *path + u": "_s + d->server.errorString());
        return ListenResult::Failed;
    }
    return ListenResult::Listening;
}

bool ApplicationEndpoint::isListening() const
{
    return d->server.isListening();
}

void ApplicationEndpoint::setHandler(Handler handler)
{
    d->handler = std::move(handler);
    if (!d->handler)
        return;
    std::vector<ScriptCommand> waiting;
    waiting.swap(d->waiting);
    for (const ScriptCommand& command : waiting)
        d->deliverLater(command);
}

std::optional<QString> ApplicationEndpoint::socketPathForBundle(const QString& bundlePath)
{
    const std::optional<QString> folder = Folders::privateTemporaryFolder();
    if (!folder)
        return std::nullopt;
    const QFileInfo info(bundlePath);
    const QString canonical = info.canonicalFilePath();
    const QString name = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(name.toUtf8());
    hash.addData(QByteArrayView("\n"));
    hash.addData(QByteArray::number(::getuid()));
    return *folder + u"/endpoint-"_s + QString::fromLatin1(hash.result().toHex().left(32));
}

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
