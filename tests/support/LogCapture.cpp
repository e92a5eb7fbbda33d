/*
 * Keeps the live captures as a chain whose head is the innermost one, and hands each line the log
 * reports to that head alone. captureMutex guards the head and the links, and each capture's own
 * mutex guards its lines; collect() takes them in that order.
 */
#include "LogCapture.h"

#include "Platform/Log.h"

namespace Platform {

namespace {

// The innermost capture; each capture keeps the one it covers in m_previous.
std::mutex captureMutex;
LogCapture* innermostCapture = nullptr;

} // namespace

LogCapture::LogCapture()
{
    std::lock_guard lock(captureMutex);
    m_previous = innermostCapture;
    innermostCapture = this;
    Log::setObserver(&LogCapture::collect);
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
        // With A, B and C nested and B ending first, C's link moves from B to A, so A still
        // resumes after C.
        if (capture->m_previous == this) {
            capture->m_previous = m_previous;
            return;
        }
    }
}

void LogCapture::endAllCaptures()
{
    std::lock_guard lock(captureMutex);
    // Only the head is cleared. A capture that ends later is no longer in the chain, so its
    // destructor changes nothing.
    innermostCapture = nullptr;
}

void LogCapture::collect(const QString& text)
{
    // Held through the append, so that the innermost capture cannot finish its destructor while a
    // line is being stored in it.
    std::lock_guard lock(captureMutex);
    if (innermostCapture)
        innermostCapture->append(text);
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
