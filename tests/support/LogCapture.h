#pragma once

#include <QString>
#include <QStringList>
#include <mutex>

namespace Platform {

// Collects the lines logged while it lives, on any thread. Captures nest: the innermost one
// collects, and the one it covers resumes when it ends.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    bool contains(const QString& fragment) const;

    // Stops every capture that still collects, so that lines reach none until the next capture
    // starts.
    static void endAllCaptures();

private:
    // The log's observer: hands the line to the innermost capture.
    static void collect(const QString& text);
    void append(const QString& text);

    mutable std::mutex m_mutex;
    QStringList m_lines;
    LogCapture* m_previous = nullptr;
};

} // namespace Platform
