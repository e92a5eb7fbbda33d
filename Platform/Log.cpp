#include "Platform/Log.h"

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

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

bool isShownEscaped(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029 || u == 0xFFFE || u == 0xFFFF ||
           c.isSurrogate();
}

} // namespace

QString Log::nameForLog(const QString& name)
{
    QString shown;
    for (const QChar c : name) {
        if (isShownEscaped(c))
            shown += u"\\u"_s + QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0');
        else
            shown += c;
    }
    return shown;
}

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
