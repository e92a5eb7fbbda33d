#include "Platform/Log.h"

#include <syslog.h>
#include <unistd.h>

namespace Platform {

namespace {

// The innermost capture; each capture keeps the one it covers in m_previous.
std::mutex captureMutex;
LogCapture* innermostCapture = nullptr;

void writeToTerminal(const QByteArray& line)
{
    if (!isatty(STDERR_FILENO))
        return;
    const QByteArray withNewline = line + '\n';
    qsizetype written = 0;
    while (written < withNewline.size()) {
        const ssize_t n =
            ::write(STDERR_FILENO, withNewline.constData() + written, size_t(withNewline.size() - written));
        if (n <= 0)
            return;
        written += n;
    }
}

} // namespace

void Log::line(const QString& text)
{
    {
        std::lock_guard lock(captureMutex);
        if (innermostCapture)
            innermostCapture->append(text);
    }
    const QByteArray utf8 = text.toUtf8();
    // The text is data: it is passed through "%s", never read as a format.
    syslog(LOG_NOTICE, "%s", utf8.constData());
    writeToTerminal(utf8);
}

LogCapture::LogCapture()
{
    std::lock_guard lock(captureMutex);
    m_previous = innermostCapture;
    innermostCapture = this;
}

LogCapture::~LogCapture()
{
    std::lock_guard lock(captureMutex);
    if (innermostCapture == this) {
        innermostCapture = m_previous;
        return;
    }
    // Captures ended out of order: unlink this one from the chain.
    for (LogCapture* capture = innermostCapture; capture; capture = capture->m_previous) {
        if (capture->m_previous == this) {
            capture->m_previous = m_previous;
            return;
        }
    }
}

void LogCapture::endAllCaptures()
{
    std::lock_guard lock(captureMutex);
    innermostCapture = nullptr;
}

QStringList LogCapture::lines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

bool LogCapture::contains(const QString& fragment) const
{
    std::lock_guard lock(m_mutex);
    for (const QString& line : m_lines) {
        if (line.contains(fragment))
            return true;
    }
    return false;
}

void LogCapture::append(const QString& text)
{
    std::lock_guard lock(m_mutex);
    m_lines << text;
}

} // namespace Platform
