/*
 * Tests the local socket through which a running copy of the application takes commands from other
 * processes. The fixture makes a bundle folder of its own, and the socket path is derived from
 * that folder's path. The endpoint works in the event loop of the test thread, so clients run on
 * another thread or in a forked process while the test thread serves events; blocking it would
 * leave a client without an answer. A command passes from the client to the handler, which records
 * it, and the handler's verdict goes back as the reply.
 */
#include "Platform/ApplicationEndpoint.h"
#include "LogCapture.h"

#include "Platform/EndpointClient.h"
#include "Platform/EndpointMessage.h"
#include "Platform/PropertyList.h"
#include "PrintTo.h"
#include "ScopedEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Platform;
using namespace Qt::StringLiterals;

namespace SK = ScriptCommandKeys;

namespace {

// Runs fn on a thread of its own while this thread's event loop serves the endpoint.
template <typename F> auto whileServing(F&& fn)
{
    auto future = std::async(std::launch::async, std::forward<F>(fn));
    // A wait of zero only polls. Calling get() right away would block this thread, and fn would
    // wait for a reply that the stopped event loop cannot send.
    while (future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return future.get();
}

// Returns what the predicate says at the end, so the predicate is called once more after it first
// holds and must stay true. With a predicate that is always false it serves events for a fixed
// time, which gives an unwanted command the chance to show up.
template <typename Predicate> bool serveUntil(Predicate done, int limitMs = 5'000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Builds the frame by hand, a big-endian length and then the body, so that a test can send a body
// that is no valid message. quint32 writes four bytes, so kLengthBytes must not be less.
QByteArray framed(const QByteArray& body)
{
    QByteArray prefix(EndpointMessage::kLengthBytes, Qt::Uninitialized);
    qToBigEndian(quint32(body.size()), prefix.data());
    return prefix + body;
}

// Sends raw bytes and reads whatever comes back until the endpoint closes (on the calling thread).
QByteArray exchangeRaw(const QString& socketPath, const QByteArray& bytes)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    // A failed connection returns a text, because an empty reply means that the endpoint closed
    // without answering.
    if (!socket.waitForConnected(2'000))
        return "not connected";
    socket.write(bytes);
    socket.waitForBytesWritten(2'000);
    QByteArray reply;
    // Ends when the endpoint closes, or after five seconds without new data.
    while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(5'000))
        reply += socket.readAll();
    // The loop leaves as soon as the socket is no longer connected, so bytes that came together
    // with the close are picked up here.
    return reply + socket.readAll();
}

// Each test gets a fresh temporary folder and with it a bundle path and socket of its own, so
// tests do not meet on the same endpoint.
class ApplicationEndpointTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(m_bundlePath + u"/Contents"_s));
    }

    std::unique_ptr<ApplicationEndpoint> listening(const ApplicationEndpoint::Limits& limits = {})
    {
        auto endpoint = std::make_unique<ApplicationEndpoint>(m_bundlePath, limits);
        EXPECT_EQ(endpoint->listen(), ApplicationEndpoint::ListenResult::Listening);
        // The handler reads m_verdict when a command arrives, so a test can change the verdict
        // between two commands. It holds a pointer to the fixture, so the endpoint has to go
        // before the fixture does.
        endpoint->setHandler([this](const ScriptCommand& command) {
            m_received.push_back(command);
            return m_verdict;
        });
        return endpoint;
    }

    // An empty string stands for a path that could not be made.
    QString socketPath() const { return ApplicationEndpoint::socketPathForBundle(m_bundlePath).value_or(QString()); }

    std::future<std::optional<EndpointClient::Reply>> sendInBackground(const ScriptCommand& command)
    {
        // The command is captured by value because the caller's object may be a temporary that is
        // gone before the thread runs. An endpoint that cannot be reached gives an empty optional.
        return std::async(std::launch::async, [this, command] {
            EndpointClient client;
            return client.connectToApplication(m_bundlePath) ? client.send(command) : std::nullopt;
        });
    }

    std::optional<EndpointClient::Reply> send(const ScriptCommand& command)
    {
        auto reply = sendInBackground(command);
        // The wait for the reply moves to a second thread, which leaves this one free to serve the
        // endpoint that has to answer.
        return whileServing([&] { return reply.get(); });
    }

    QTemporaryDir m_dir;
    // Initialised from m_dir, so it must stay declared after it. The space in the name takes such
    // a path through every test of the fixture.
    QString m_bundlePath = m_dir.path() + u"/Some App.app"_s;
    std::vector<ScriptCommand> m_received;
    ScriptCommand::Verdict m_verdict = ScriptCommand::Verdict::accepted();
};

TEST_F(ApplicationEndpointTest, DeliversOpenAndDropFilesToTheHandler)
{
    const auto endpoint = listening();
    const ScriptCommand open = ScriptCommand::open({u"/var/tmp/__QORA_PRINTER_LIST__1"_s, u"/d/a b.pdf"_s});
    // Mixes a list, plain texts, a text with tabs and both Boolean values, so the comparison below
    // shows that each kind of value survives the trip unchanged.
    const ScriptCommand drop = ScriptCommand::dropFiles({{SK::kFilePathList, PlistArray{PlistValue(u"/d/x.ps"_s)}},
                                                         {SK::kPrintOption, u"<plist/>"_s},
                                                         {SK::kToPrinter, u"http\thost\tp"_s},
                                                         {SK::kProfileName, u"Profile"_s},
                                                         {SK::kIsPrintWithoutDlg, true},
                                                         {SK::kIsPassPrintOrderDlg, false}});
    for (const ScriptCommand& command : {open, drop}) {
        const std::optional<EndpointClient::Reply> reply = send(command);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->status, SK::kStatusAccepted);
    }
    ASSERT_TRUE(serveUntil([&] { return m_received.size() == 2; }));
    EXPECT_EQ(m_received[0], open);
    EXPECT_EQ(m_received[1], drop);
}

TEST_F(ApplicationEndpointTest, TheReplyIsTheHandlersVerdict)
{
    const auto endpoint = listening();
    const ScriptCommand::Verdict verdicts[] = {
        ScriptCommand::Verdict::accepted(),
        ScriptCommand::Verdict::accepted(u"Not taken:\n/d/missing.pdf"_s),
        ScriptCommand::Verdict::refused(u"A run is under way."_s),
    };
    for (const ScriptCommand::Verdict& verdict : verdicts) {
        SCOPED_TRACE(verdict.message.toStdString());
        m_verdict = verdict;
        // Compares the whole verdict, so the message of an accepted command has to come back too.
        EXPECT_EQ(send(ScriptCommand::open({u"/d/a.pdf"_s})), std::optional(verdict));
    }
    EXPECT_EQ(m_received.size(), std::size(verdicts)) << "each command handled before its reply";
}

TEST_F(ApplicationEndpointTest, AReasonWithControlCharactersOrOfAnyLengthIsAlwaysAnswered)
{
    const auto endpoint = listening();
    // Three times the limit, so the reply must be cut to kMaxReplyMessageChars characters with one
    // ellipsis character added behind them.
    const QString longReason(3 * ApplicationEndpoint::kMaxReplyMessageChars, u'x');
    const struct {
        const char* name;
        QString reason;
        QString answered;
    } cases[] = {
        {"NUL", u"bad\u0000path"_s, u"bad\\u0000path"_s},
        {"escape and C1", u"a\u001bb\u0085c"_s, u"a\\u001bb\\u0085c"_s},
        {"tab and line feed kept", u"Not taken:\n\t/d/a.pdf"_s, u"Not taken:\n\t/d/a.pdf"_s},
        {"long", longReason, longReason.left(ApplicationEndpoint::kMaxReplyMessageChars) + u"…"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_verdict = ScriptCommand::Verdict::refused(c.reason);
        EXPECT_EQ(send(ScriptCommand::open({u"/d/a.pdf"_s})),
                  std::optional(ScriptCommand::Verdict::refused(c.answered)));
    }
}

TEST_F(ApplicationEndpointTest, CommandsBeforeTheHandlerWaitForItsVerdict)
{
    // Built directly, since listening() would set a handler at once.
    ApplicationEndpoint endpoint(m_bundlePath);
    ASSERT_EQ(endpoint.listen(), ApplicationEndpoint::ListenResult::Listening);
    auto reply = sendInBackground(ScriptCommand::open({u"/early"_s}));
    // Gives the command time to arrive and be read, so that the next check shows it is being held
    // and not merely still on its way.
    serveUntil([] { return false; }, 100);
    ASSERT_NE(reply.wait_for(std::chrono::milliseconds(0)), std::future_status::ready) << "answered without a handler";
    m_verdict = ScriptCommand::Verdict::refused(u"decided by the handler"_s);
    endpoint.setHandler([this](const ScriptCommand& command) {
        m_received.push_back(command);
        return m_verdict;
    });
    // Setting the handler must release the command already held; the client does not send it
    // again.
    ASSERT_TRUE(serveUntil([&] { return reply.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(reply.get(), std::optional(m_verdict));
    ASSERT_EQ(m_received.size(), 1u);
    EXPECT_EQ(m_received[0], ScriptCommand::open({u"/early"_s}));
}

TEST_F(ApplicationEndpointTest, ACommandNoHandlerTakesInTimeIsRefusedAndNeverRuns)
{
    ApplicationEndpoint::Limits limits;
    // The limit for reading also bounds how long a whole command waits for a handler, so this test
    // takes about 200 ms.
    limits.readMs = 200;
    ApplicationEndpoint endpoint(m_bundlePath, limits);
    ASSERT_EQ(endpoint.listen(), ApplicationEndpoint::ListenResult::Listening);
    LogCapture log;
    EXPECT_EQ(send(ScriptCommand::open({u"/late"_s})),
              std::optional(ScriptCommand::Verdict::refused(ApplicationEndpoint::kNotReadyMessage)));
    EXPECT_TRUE(log.contains(u"no handler took a command in time"_s));
    // The sender has been told that its command was refused, so a handler that comes later must
    // not be given it.
    endpoint.setHandler([this](const ScriptCommand& command) {
        m_received.push_back(command);
        return m_verdict;
    });
    serveUntil([] { return false; }, 50);
    EXPECT_TRUE(m_received.empty());
}

TEST_F(ApplicationEndpointTest, SecondLaunchHandsItsPathsToTheRunningCopy)
{
    // With no copy listening the hand-over reports false.
    EXPECT_FALSE(EndpointClient::handOverToRunningCopy(m_bundlePath, {u"/a"_s}));
    const auto endpoint = listening();
    const QString cwd = QDir::currentPath();
    // Relative paths count from the folder of the launching process, which the running copy cannot
    // know. So the client must make them absolute: "rel/doc.pdf" arrives as the temporary folder
    // plus "/rel/doc.pdf", while "/abs" stays as it is.
    QDir::setCurrent(m_dir.path());
    const bool handedOver = whileServing([&] {
        return EndpointClient::handOverToRunningCopy(m_bundlePath, {u"rel/doc.pdf"_s, u"/abs"_s});
    });
    // The current folder belongs to the whole process, so it is put back before any check.
    QDir::setCurrent(cwd);
    EXPECT_TRUE(handedOver);
    ASSERT_TRUE(serveUntil([&] { return m_received.size() == 1; }));
    EXPECT_EQ(m_received[0], ScriptCommand::open({m_dir.path() + u"/rel/doc.pdf"_s, u"/abs"_s}));
}

TEST_F(ApplicationEndpointTest, SocketIsPerBundleAndPrivate)
{
    const auto endpoint = listening();
    const QString path = socketPath();
    // Falls back to the same path, so that a second path that could not be made fails the check
    // instead of passing as different.
    EXPECT_NE(path, ApplicationEndpoint::socketPathForBundle(m_dir.path() + u"/Other.app"_s).value_or(path));
    // The same bundle named through another spelling of its path shares the socket.
    EXPECT_EQ(ApplicationEndpoint::socketPathForBundle(m_dir.path() + u"/./Some App.app/"_s), path);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(path).path()).constData(), &st), 0);
    // The folder must be closed to group and others, since it is what keeps other users from
    // reaching the socket.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    // lstat looks at the entry itself, so a symbolic link to a socket would not pass.
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(ApplicationEndpointTest, StaleSocketIsReplacedAndLiveOneKept)
{
    const QString path = socketPath();
    ASSERT_FALSE(path.isEmpty());
    {
        // What a copy that crashed leaves behind: a socket file nobody listens on.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Zeroed first, because the memcpy below copies the path without its NUL.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        // bind creates the socket file and closing the descriptor does not remove it, so the path
        // stays behind with no listener.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
    }
    const auto endpoint = listening();
    EXPECT_TRUE(send(ScriptCommand::open({u"/after/crash"_s})).has_value());
    ASSERT_TRUE(serveUntil([&] { return m_received.size() == 1; }));

    ApplicationEndpoint second(m_bundlePath);
    // Unlike the stale file before, this socket has a listener, so listen() must give way to it.
    EXPECT_EQ(second.listen(), ApplicationEndpoint::ListenResult::AnotherCopyRunning);
    // The failed attempt must not have removed or replaced the first endpoint's socket file.
    EXPECT_TRUE(send(ScriptCommand::open({u"/still/first"_s})).has_value());
    ASSERT_TRUE(serveUntil([&] { return m_received.size() == 2; }));
}

// A copy that ends while another starts: the ending copy's close (which removes the socket file)
// waits for the starting copy's check, during which its socket still answers; otherwise the
// starting copy could find it dead, listen, and then lose its new socket to that removal.
TEST_F(ApplicationEndpointTest, AnEndingCopyClosesOnlyWhileNoCopyChecksTheSocket)
{
    auto ending = listening();
    const QByteArray socket = QFile::encodeName(socketPath());
    // The thread below opens this file without O_CREAT, so it relies on listening() having created
    // it.
    const QByteArray lock = socket + ".lock";
    std::atomic<bool> held = false;
    std::atomic<bool> closing = false;
    // Plays the starting copy by taking the lock directly. An flock lock belongs to the open file
    // and not to the process, so it holds off the endpoint although both live in this process.
    auto starting = std::async(std::launch::async, [&] {
        const int fd = ::open(lock.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
            return false;
        held = true;
        while (!closing)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Leaves the ending copy time to reach its close. If it did not wait for the lock, the
        // socket would be gone by the time of the probe.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socket.constData(), size_t(socket.size()));
        // The kernel completes a connection to a listening socket on its own, so this succeeds
        // although the main thread is blocked in reset() and serves no events.
        const bool answered = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        ::close(probe);
        ::close(fd);
        return answered;
    });
    // The endpoint may start closing only once the lock is taken, otherwise it could finish before
    // the thread holds anything.
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Set before reset(), because reset() does not return until the thread has let go of the lock.
    closing = true;
    ending.reset();
    EXPECT_TRUE(starting.get()) << "the socket answered while the starting copy held the lock";
    EXPECT_FALSE(QFileInfo::exists(socketPath())) << "closed and removed once the lock was free";
}

TEST_F(ApplicationEndpointTest, SomethingElseAtTheSocketPathIsLeftAlone)
{
    // An ordinary file answers no connection either, but unlike a stale socket it must not be
    // deleted to make room.
    QFile file(socketPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    LogCapture log;
    ApplicationEndpoint endpoint(m_bundlePath);
    EXPECT_EQ(endpoint.listen(), ApplicationEndpoint::ListenResult::Failed);
    EXPECT_TRUE(file.exists());
    EXPECT_TRUE(log.contains(u"something other than our socket"_s));
}

// Runtime folders under a short base, so that the socket path can be given any length.
class ApplicationEndpointListenTest : public ApplicationEndpointTest {
protected:
    // The runtime folder whose socket for the bundle has a path of that many bytes: the folder,
    // "/fernharbour/endpoint-" and 32 hexadecimal digits.
    QString runtimeFolderForSocketPathOf(qsizetype bytes) const
    {
        const QString base = m_shortBase.path() + u"/r"_s;
        // The fixed part has 54 characters: 22 for "/fernharbour/endpoint-" and 32 digits. With a
        // base of 16, such as "/tmp/fh-" with six more characters and "/r", a path of 100 bytes
        // needs 30 times "x". The length asked for must be at least 54 plus the base, or the count
        // turns negative.
        return base + QString(bytes - 54 - base.size(), u'x');
    }

    // The template keeps the base short whatever the system's temporary folder is, which leaves
    // room for padding.
    QTemporaryDir m_shortBase{u"/tmp/fh-XXXXXX"_s};
};

TEST_F(ApplicationEndpointListenTest, TheSocketPathMustFitTheSocketAddress)
{
    const struct {
        qsizetype bytes;
        ApplicationEndpoint::ListenResult result;
    } cases[] = {
        {ApplicationEndpoint::maxSocketPathBytes(), ApplicationEndpoint::ListenResult::Listening},
        {107, ApplicationEndpoint::ListenResult::Failed}, // fits sun_path with its NUL, yet cannot be bound
        {108, ApplicationEndpoint::ListenResult::Failed}, // leaves no room for the NUL
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const QString runtime = runtimeFolderForSocketPathOf(c.bytes);
        ASSERT_TRUE(QDir().mkpath(runtime));
        // Set for one round only; socketPath() and the endpoint both follow it.
        const ScopedEnv env("XDG_RUNTIME_DIR", runtime);
        // Guards the arithmetic of runtimeFolderForSocketPathOf: if the naming of the socket
        // changes, the test stops here instead of trying another length than it claims.
        ASSERT_EQ(QFile::encodeName(socketPath()).size(), c.bytes);
        LogCapture log;
        ApplicationEndpoint endpoint(m_bundlePath);
        EXPECT_EQ(endpoint.listen(), c.result);
        if (c.result == ApplicationEndpoint::ListenResult::Listening) {
            EXPECT_TRUE(endpoint.errorString().isEmpty());
            continue;
        }
        EXPECT_TRUE(endpoint.errorString().startsWith(u"the socket path is too long"_s))
            << endpoint.errorString().toStdString();
        // The log must carry the same reason as errorString(), and only once.
        EXPECT_EQ(log.lines().filter(u"cannot listen: "_s + endpoint.errorString()).size(), 1)
            << log.lines().join(u'\n').toStdString();
    }
}

TEST_F(ApplicationEndpointListenTest, EachFailureGivesItsReasonOnce)
{
    const QString runtime = runtimeFolderForSocketPathOf(100);
    const QString folder = runtime + u"/fernharbour"_s;
    // The lambdas run only after the runtime folder is set in the environment below, which matters
    // for the second one, since socketPath() depends on it. A folder at the lock's path cannot be
    // opened for writing, so locking fails.
    const struct {
        const char* name;
        std::function<void()> prepare;
        QString reason;
    } cases[] = {
        {"runtime folder open to others", [&] { ::chmod(QFile::encodeName(folder).constData(), 0755); },
         u"\""_s + folder + u"\" is not a private folder of this user"_s},
        {"lock taken by a folder", [&] { QDir().mkdir(socketPath() + u".lock"_s); },
         u"cannot lock "_s + folder + u"/endpoint-"_s},
    };
    const ScopedEnv env("XDG_RUNTIME_DIR", runtime);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left, such as its open permissions or the folder at the
        // lock's path.
        QDir(folder).removeRecursively();
        // The mode that mkpath gives depends on the umask, so the folder is set to exactly 0700
        // afterwards. The defect made by prepare() is then the only one.
        ASSERT_TRUE(QDir().mkpath(folder));
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        c.prepare();
        LogCapture log;
        ApplicationEndpoint endpoint(m_bundlePath);
        EXPECT_EQ(endpoint.listen(), ApplicationEndpoint::ListenResult::Failed);
        EXPECT_FALSE(endpoint.isListening());
        EXPECT_TRUE(endpoint.errorString().startsWith(c.reason)) << endpoint.errorString().toStdString();
        EXPECT_EQ(log.lines().filter(u"cannot listen: "_s + endpoint.errorString()).size(), 1);
        EXPECT_FALSE(endpoint.reportToStarter()) << "no starter waits in a test";
    }
}

TEST_F(ApplicationEndpointTest, RefusesMalformedAndOversizedMessages)
{
    ApplicationEndpoint::Limits limits;
    // Small enough that a body of 1,025 bytes is one byte over the cap.
    limits.maxMessageBytes = 1'024;
    const auto endpoint = listening(limits);
    const auto binary = [](const PlistValue& value) {
        return PropertyList::write(value, PropertyList::Format::Binary);
    };
    // The cases go from the outside in: length, decoding, shape of the command, then its
    // arguments. The huge prefix announces 4,294,967,295 bytes and sends none, so it must be
    // refused from the length alone. The truncated message is cut before it is framed, so its
    // length is right and only the decoding fails. The XML case holds a valid command and fails on
    // its format.
    const struct {
        const char* name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"length over the cap", framed(QByteArray(1'025, 'x')), u"The message is too large."_s},
        {"huge length prefix", QByteArray("\xff\xff\xff\xff", 4), u"The message is too large."_s},
        {"garbage", framed("not a property list"), u"The message is no property-list dictionary."_s},
        {"XML property list",
         framed(PropertyList::write(ScriptCommand::open({u"/x"_s}).toMessage(), PropertyList::Format::Xml)),
         u"The message is no property-list dictionary."_s},
        {"array root", framed(binary(PlistArray{PlistValue(u"open"_s)})),
         u"The message is no property-list dictionary."_s},
        {"truncated binary", framed(binary(ScriptCommand::open({u"/x"_s}).toMessage()).chopped(3)),
         u"The message is no property-list dictionary."_s},
        {"unknown kind", framed(binary(PlistDict{{SK::kKind, u"do shell script"_s}, {SK::kArguments, PlistDict()}})),
         u"unknown command \"do shell script\""_s},
        {"extra key", framed(binary(PlistDict{{SK::kKind, SK::kOpen}, {SK::kArguments, PlistDict()}, {u"x"_s, 1}})),
         u"a command is a dictionary of a kind and its arguments"_s},
        {"open without paths", framed(binary(PlistDict{{SK::kKind, SK::kOpen}, {SK::kArguments, PlistDict()}})),
         u"\"open\" takes one list of paths"_s},
        {"path not a text",
         framed(binary(PlistDict{{SK::kKind, SK::kOpen},
                                 {SK::kArguments, PlistDict{{SK::kFilePathList, PlistArray{PlistValue(1)}}}}})),
         u"\"open\" takes one list of paths"_s},
        {"flag not a Boolean",
         framed(binary(
             PlistDict{{SK::kKind, SK::kDropFiles}, {SK::kArguments, PlistDict{{SK::kIsPrintWithoutDlg, u"YES"_s}}}})),
         u"\"drop files\" does not take \"isPrintWithoutDlg\" with this value"_s},
        {"unknown argument",
         framed(binary(PlistDict{{SK::kKind, SK::kDropFiles}, {SK::kArguments, PlistDict{{u"shell"_s, u"x"_s}}}})),
         u"\"drop files\" does not take \"shell\" with this value"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Raw bytes are sent because EndpointClient takes a ScriptCommand and could not express
        // these messages.
        const QByteArray reply = whileServing([&] { return exchangeRaw(socketPath(), c.bytes); });
        const std::optional<PlistDict> answer = EndpointMessage::decode(reply);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->value(SK::kStatus), PlistValue(SK::kStatusRefused));
        // The exact text shows at which check each message failed, not just that it was refused.
        EXPECT_EQ(answer->value(SK::kMessage).toString(), c.message);
    }
    // Serves a little longer, so that a command passed on after its refusal would still be
    // noticed.
    serveUntil([] { return false; }, 50);
    EXPECT_TRUE(m_received.empty());
    // The endpoint still serves the next well-formed command.
    EXPECT_EQ(send(ScriptCommand::open({u"/fine"_s}))->status, SK::kStatusAccepted);
}

TEST_F(ApplicationEndpointTest, AMessageThatNeverCompletesIsDropped)
{
    ApplicationEndpoint::Limits limits;
    limits.readMs = 200;
    const auto endpoint = listening(limits);
    LogCapture log;
    // The frame has 11 bytes, four of length and seven of body. Six of them announce seven bytes
    // of body and bring only "pa", so the endpoint keeps waiting for the rest until its 200 ms are
    // over.
    const QByteArray reply = whileServing([&] { return exchangeRaw(socketPath(), framed("partial").left(6)); });
    // A message that was never whole gets no refusal, just a closed connection, which ends
    // exchangeRaw well before its own five seconds.
    EXPECT_TRUE(reply.isEmpty());
    EXPECT_TRUE(log.contains(u"no whole message in time"_s));
}

// A process of another user reaches the socket only when the folder and socket let it, which
// they do not; with both opened on purpose, the endpoint still refuses it by its user id.
TEST_F(ApplicationEndpointTest, PeersOfAnotherUserAreRefused)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to run a peer as another user";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    // Copied out of the record, which getpwnam keeps in static storage that a later lookup may
    // overwrite.
    const uid_t peerUid = nobody->pw_uid;
    const gid_t peerGid = nobody->pw_gid;
    const auto endpoint = listening();
    const QString path = socketPath();
    const QByteArray folder = QFile::encodeName(QFileInfo(path).path());
    // The name alone is enough, because the peer connects from inside the folder.
    const QByteArray socketName = QFile::encodeName(QFileInfo(path).fileName());
    // Framed before the fork, because the child of a threaded process must not allocate memory.
    const QByteArray message = EndpointMessage::frame(ScriptCommand::open({u"/from/nobody"_s}).toMessage());

    // Exit codes of the peer.
    constexpr int kCouldNotConnect = 10, kClosedWithoutReply = 20, kGotReply = 30;
    // The first case stops at the permissions of the folder; the second opens them, so that only
    // the check of the user id is left to refuse the peer.
    const struct {
        const char* name;
        bool openFilesystem;
        int peerExit;
    } cases[] = {
        {"private folder", false, kCouldNotConnect},
        {"folder and socket opened", true, kClosedWithoutReply},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is closed again however the case ends, so later tests find it private.
        const std::unique_ptr<const char, void (*)(const char*)> closeAgain(
            folder.constData(), [](const char* name) { ::chmod(name, 0700); });
        // Mode 0711 lets others pass through the folder without listing it, and connecting to a
        // socket needs write permission on it.
        if (c.openFilesystem) {
            ::chmod(folder.constData(), 0711);
            ::chmod(QFile::encodeName(path).constData(), 0777);
        }
        LogCapture log;
        // Opened while still root and inherited by the child, whose fchdir is then checked against
        // its own reduced rights.
        const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folderFd, 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child drops its groups first, then the group id and last the user id, since without
        // root it could no longer change the others. It leaves through _exit, so no destructor
        // runs in it and the parent's temporary folder stays.
        if (child == 0) {
            // Only system calls from here: the child of a threaded process.
            if (::setgroups(0, nullptr) != 0 || ::setgid(peerGid) != 0 || ::setuid(peerUid) != 0)
                ::_exit(1);
            // Entering the folder needs its search permission, as reaching the socket does.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            // In the private case the peer fails here, as the folder has mode 0700.
            if (::fchdir(folderFd) != 0)
                ::_exit(kCouldNotConnect);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, socketName.constData(), size_t(socketName.size()));
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
                ::_exit(kCouldNotConnect);
            // Limits the read to three seconds, so the peer ends within the ten seconds that the
            // parent waits for it.
            const timeval timeout{3, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
            if (::write(fd, message.constData(), size_t(message.size())) < 0)
                ::_exit(kClosedWithoutReply);
            char reply[16];
            ::_exit(::read(fd, reply, sizeof(reply)) > 0 ? kGotReply : kClosedWithoutReply);
        }
        ::close(folderFd);
        int status = 0;
        bool ended = false;
        // WNOHANG keeps this thread serving the endpoint while the peer runs. The result is kept
        // in ended because serveUntil asks once more after success, and by then waitpid has no
        // such child left to report.
        ASSERT_TRUE(serveUntil([&] { return ended = ended || ::waitpid(child, &status, WNOHANG) == child; }, 10'000));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.peerExit);
        // A peer stopped by the folder never reaches the endpoint, so only the opened case may
        // leave this line in the log.
        EXPECT_EQ(log.contains(u"from another user"_s), c.openFilesystem);
    }
    serveUntil([] { return false; }, 50);
    EXPECT_TRUE(m_received.empty());
}

} // namespace

namespace {

TEST(ScriptCommandTest, TextsHoldingNulAreRefused)
{
    // System calls take a path up to its first NUL, so this text would name "/tmp/a", another file
    // than the whole text says.
    const QString withNul = u"/tmp/a"_s + QChar(u'\0') + u"b"_s;
    QString error;
    // Parses the message directly, without a socket, and expects the same reason as for a path
    // that is no text.
    EXPECT_FALSE(Platform::ScriptCommand::fromMessage(
        PlistDict{{SK::kKind, SK::kOpen},
                  {SK::kArguments, PlistDict{{SK::kFilePathList, PlistArray{PlistValue(withNul)}}}}},
        &error));
    EXPECT_EQ(error, u"\"open\" takes one list of paths"_s);
    // The rule covers single texts as well as the entries of a list.
    EXPECT_FALSE(Platform::ScriptCommand::fromMessage(
        PlistDict{{SK::kKind, SK::kDropFiles}, {SK::kArguments, PlistDict{{SK::kToPrinter, PlistValue(withNul)}}}},
        &error));
}

} // namespace
