#include "Platform/StartReport.h"

#include "Platform/Log.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

const QByteArray kListeningLine = "listening";
const QByteArray kFailedPrefix = "failed ";

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd() const { return m_fd; }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// The bytes the started process writes, up to its first newline, kMaxBytes or its end.
std::optional<QByteArray> readReport(int fd, int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    QByteArray bytes;
    while (!bytes.contains('\n') && bytes.size() < StartReport::kMaxBytes) {
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return std::nullopt;
        char buffer[512];
        const ssize_t got = ::read(
            fd, buffer, size_t(std::min<qsizetype>(qsizetype(sizeof(buffer)), StartReport::kMaxBytes - bytes.size())));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        bytes.append(buffer, qsizetype(got));
    }
    const qsizetype newline = bytes.indexOf('\n');
    return newline < 0 ? bytes : bytes.left(newline + 1);
}

// The descriptor the environment names for the report, taken out of the environment; -1 when
// none is named; -2 when the name is no socket this process holds.
int takeReportDescriptor()
{
    const QByteArray value = qgetenv(StartReport::kVariable);
    if (value.isEmpty())
        return -1;
    qunsetenv(StartReport::kVariable);
    bool ok = false;
    const int fd = value.toInt(&ok);
    struct stat st {};
    // Never the standard streams, which a starter does not hand over this way.
    if (!ok || fd <= STDERR_FILENO || ::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) {
        Log::line(u"##### the start report channel \""_s + QString::fromLatin1(value) + u"\" is not usable"_s);
        return -2;
    }
    return fd;
}

} // namespace

QByteArray StartReport::toLine() const
{
    if (kind == Kind::Listening)
        return kListeningLine + '\n';
    QString text = reason;
    text.replace(u'\n', u' ').replace(QChar(u'\0'), u' ');
    QByteArray line = kFailedPrefix + text.toUtf8();
    while (line.size() > kMaxBytes - 1) {
        text.chop(1);
        line = kFailedPrefix + text.toUtf8();
    }
    return line + '\n';
}

std::optional<StartReport> StartReport::fromLine(const QByteArray& bytes)
{
    const QByteArray line = bytes.endsWith('\n') ? bytes.chopped(1) : bytes;
    if (line == kListeningLine)
        return listening();
    if (!line.startsWith(kFailedPrefix) || line.size() > kMaxBytes - 1)
        return std::nullopt;
    const QByteArray text = line.mid(kFailedPrefix.size());
    const QString reason = QString::fromUtf8(text);
    if (text.isEmpty() || text.contains('\n') || text.contains('\0') || reason.toUtf8() != text)
        return std::nullopt;
    return failed(reason);
}

bool StartReport::send(const StartReport& report)
{
    const int fd = takeReportDescriptor();
    if (fd == -1)
        return false;
    if (fd >= 0) {
        const Descriptor channel(fd);
        const QByteArray line = report.toLine();
        qsizetype written = 0;
        while (written < line.size()) {
            // MSG_NOSIGNAL: a starter that gave up must not end this copy with SIGPIPE.
            const ssize_t sent = ::send(fd, line.constData() + written, size_t(line.size() - written), MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0)
                break;
            written += sent;
        }
    }
    return true;
}

StartReport::Started StartReport::startDetachedAndWait(QProcess& process, int waitMs)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return {};
    const Descriptor ours(ends[0]);
    Descriptor theirs(ends[1]);
    QProcessEnvironment environment = process.processEnvironment();
    if (environment.isEmpty())
        environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kVariable), QString::number(theirs.fd()));
    process.setProcessEnvironment(environment);
    // Only the started process inherits its end: it loses close-on-exec for the start alone, and
    // this process closes it right after, so that the end of the started process ends the wait.
    const int flags = ::fcntl(theirs.fd(), F_GETFD);
    ::fcntl(theirs.fd(), F_SETFD, flags & ~FD_CLOEXEC);
    const bool started = process.startDetached();
    theirs.close();
    if (!started)
        return {};
    const std::optional<QByteArray> bytes = readReport(ours.fd(), waitMs);
    if (!bytes)
        return {Started::Outcome::TimedOut, {}};
    if (bytes->isEmpty())
        return {Started::Outcome::Ended, {}};
    const std::optional<StartReport> report = fromLine(*bytes);
    if (!report)
        return {Started::Outcome::Failed, u"its start report is unreadable"_s};
    if (report->kind == Kind::Failed)
        return {Started::Outcome::Failed, report->reason};
    return {Started::Outcome::Listening, {}};
}

} // namespace Platform
