#include "Platform/Log.h"

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

namespace Platform {

namespace {

std::atomic<Log::Observer> lineObserver{nullptr};

void writeLine(int fd, const QByteArray& line)
{
    const QByteArray withNewline = line + '\n';
    qsizetype written = 0;
    while (written < withNewline.size()) {
        const ssize_t n = ::write(fd, withNewline.constData() + written, size_t(withNewline.size() - written));
        if (n <= 0)
            return;
        written += n;
    }
}

// Appends the line to the file the environment names, when it is a regular file of this user.
// Several processes append to it; the file is opened for each line, so the variable is read
// at every line.
void appendToLogFile(const QByteArray& line)
{
    const QByteArray path = qgetenv(Log::kLogFileVariable);
    if (path.isEmpty())
        return;
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid())
        writeLine(fd, line);
    ::close(fd);
}

} // namespace

void Log::line(const QString& text)
{
    if (const Log::Observer observer = lineObserver.load())
        observer(text);
    const QByteArray utf8 = text.toUtf8();
    // The text is data: it is passed through "%s", never read as a format.
    syslog(LOG_NOTICE, "%s", utf8.constData());
    if (isatty(STDERR_FILENO))
        writeLine(STDERR_FILENO, utf8);
    appendToLogFile(utf8);
}

void Log::setObserver(Observer observer)
{
    lineObserver.store(observer);
}

} // namespace Platform
