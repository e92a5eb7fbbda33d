#pragma once

#include <QString>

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

    // While one is installed, every line is also handed to the observer, on the thread that logs
    // it, before it is written (tests collect lines this way); nullptr removes it.
    using Observer = void (*)(const QString& text);
    static void setObserver(Observer observer);
};

} // namespace Platform
