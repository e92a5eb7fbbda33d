#pragma once

#include <QString>
#include <QStringList>
#include <mutex>

namespace Platform {

// The system log: free text lines (the callers add the system's "#" prefixes); no levels.
// Lines go to syslog(3), and to stderr when it is a terminal.
class Log {
public:
    static void line(const QString& text);
};

// Collects the lines logged while it lives, on any thread (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    bool contains(const QString& fragment) const;

    // Stops every capture that still collects, so that lines reach none until the next capture
    // starts (tests).
    static void endAllCaptures();

private:
    friend class Log;
    void append(const QString& text);
    mutable std::mutex m_mutex;
    QStringList m_lines;
    LogCapture* m_previous = nullptr;
};

} // namespace Platform
