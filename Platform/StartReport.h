#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QProcess;

namespace Platform {

// How a copy of an application that was started to take a command tells its starter whether it
// listens on its endpoint. The starter passes the write end of a pipe, by descriptor number, in
// the environment variable kVariable; the started copy writes one line, "listening" or
// "failed <reason>", and closes the pipe. A copy that ends without a line (it could not start, or
// it handed its paths to a copy already running) closes the pipe by ending, so the starter sees
// it at once.
class StartReport {
public:
    static constexpr const char* kVariable = "FERNHARBOUR_START_REPORT_FD";
    // The longest report read; a longer one is cut there.
    static constexpr qsizetype kMaxBytes = 4'096;

    enum class Kind { Listening, Failed };
    Kind kind = Kind::Listening;
    QString reason; // of Failed: one line

    static StartReport listening() { return {Kind::Listening, {}}; }
    static StartReport failed(const QString& reason) { return {Kind::Failed, reason}; }
    bool operator==(const StartReport&) const = default;

    // The line written, newline included; a reason's line breaks become spaces.
    QByteArray toLine() const;
    // The report of the bytes read (one trailing newline allowed); nullopt for anything else.
    static std::optional<StartReport> fromLine(const QByteArray& bytes);

    // Started side: writes the report to the starter, if the environment names its pipe, closes
    // the pipe and removes the variable, so that a copy reports at most once and the processes it
    // starts never see the pipe. True when a starter was waiting for the report.
    static bool send(const StartReport& report);

    // Starter side: what came of starting a process and waiting for its report.
    struct Started {
        enum class Outcome { NotStarted, Listening, Failed, Ended, TimedOut };
        Outcome outcome = Outcome::NotStarted;
        QString reason; // of Failed
    };
    // Starts the process (program, arguments and environment set) detached, handing it the pipe,
    // and waits up to waitMs for its report or its end.
    static Started startDetachedAndWait(QProcess& process, int waitMs);
};

} // namespace Platform
