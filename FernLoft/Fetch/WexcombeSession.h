#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

class DestinationInfo;
class QProcess;

// One interactive connection ("--interactive") to the AppleTalk helper tool for a printer: each
// command with its payload goes to the tool's standard input and is answered by exactly three
// bytes on its standard output. Every wait blocks the calling (worker) thread within a limit of
// WexcombeWrapper::limits() and spins no event loop. Writes to a tool that has gone fail like
// reads (Qt keeps SIGPIPE from the process).
class WexcombeSession {
public:
    static constexpr int kAnswerBytes = 3;

    WexcombeSession();
    // A tool still running is killed and reaped.
    ~WexcombeSession();
    WexcombeSession(const WexcombeSession&) = delete;
    WexcombeSession& operator=(const WexcombeSession&) = delete;

    // Starts the tool of the application bundle for the node's printer; false (logged) when it
    // cannot be started.
    bool open(const DestinationInfo& node);
    bool isOpen() const { return m_process != nullptr; }
    // Writes the bytes and reads the answer. nullopt when the tool did not take them or gave no
    // whole answer within the answer limit (it died or stopped answering); the tool is then killed
    // and reaped and the session is closed.
    std::optional<QByteArray> exchange(const QByteArray& bytes);
    // Closes the tool's standard input and waits for its exit within the exit limit; a tool still
    // running then is killed. Reaped either way; nothing without an open session.
    void end();

private:
    bool _writeAll(const QByteArray& bytes, int limitMs);
    std::optional<QByteArray> _readAnswer(int limitMs);
    void _lose(const QString& why);

    std::unique_ptr<QProcess> m_process;
};
