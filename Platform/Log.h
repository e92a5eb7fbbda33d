#pragma once

#include <QString>
#include <QStringList>
#include <mutex>

namespace Platform {

// The system log: free text lines (the callers add the system's "#" prefixes); no levels.
// Lines go to syslog(3), and to stderr when it is a terminal. When the environment names a
// file in kLogFileVariable, every line is also appended to it, so that a test can read the
// lines of the processes it starts (they inherit the variable). The variable is read at
// every line.
class Log {
public:
    static constexpr const char* kLogFileVariable = "FERNHARBOUR_LOG_FILE";

    static void line(const QString& text);
    // The name (a path, a file or printer name) for a log line: each character that would split
    // the line or hide what follows (C0 and C1 controls, DEL, line and paragraph separators,
    // U+FFFE, U+FFFF, a surrogate) shown as "\uXXXX".
    static QString nameForLog(const QString& name);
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
