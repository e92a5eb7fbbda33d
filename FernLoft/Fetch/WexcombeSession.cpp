/*
 * Keeps one helper tool process alive across a series of commands. open() starts it, exchange()
 * writes a command and then collects the fixed-size answer, and end() lets the tool finish by
 * itself. m_process is the whole state: it is set exactly while a session is open, and a failed
 * exchange clears it, so further exchanges return nullopt until open() succeeds again.
 */
#include "FernLoft/Fetch/WexcombeSession.h"

#include "FernLoft/DestinationInfo.h"
#include "FernLoft/Fetch/WexcombeWrapper.h"
#include "Platform/Log.h"

#include <QDeadlineTimer>
#include <QProcess>

using namespace Qt::StringLiterals;

WexcombeSession::WexcombeSession() = default;

WexcombeSession::~WexcombeSession()
{
    if (m_process)
        WexcombeWrapper::killAndReap(*m_process);
}

bool WexcombeSession::open(const DestinationInfo& node)
{
    // A session still open is ended first, which can block for the exit limit before the new tool
    // starts.
    end();
    auto process = std::make_unique<QProcess>();
    const QStringList arguments{u"--interactive"_s, u"-o"_s, node.nbpObject(), u"-t"_s,
                                node.nbpType(),     u"-z"_s, node.nbpZone()};
    if (!WexcombeWrapper::startTool(*process, WexcombeWrapper::wexcombePath(), arguments, QIODevice::ReadWrite))
        return false;
    // Stored only after a successful start, so a failed open() leaves the session closed.
    m_process = std::move(process);
    return true;
}

std::optional<QByteArray> WexcombeSession::exchange(const QByteArray& bytes)
{
    if (!m_process)
        return std::nullopt;
    const int answerMs = WexcombeWrapper::limits().answerMs;
    if (!_writeAll(bytes, answerMs)) {
        _lose(u"did not take a command"_s);
        return std::nullopt;
    }
    std::optional<QByteArray> answer = _readAnswer(answerMs);
    if (!answer)
        _lose(u"gave no answer within %1 ms"_s.arg(answerMs));
    return answer;
}

bool WexcombeSession::_writeAll(const QByteArray& bytes, int limitMs)
{
    if (m_process->state() != QProcess::Running || m_process->write(bytes) != bytes.size())
        return false;
    const QDeadlineTimer deadline(limitMs);
    while (m_process->bytesToWrite() > 0) {
        // The wait can fail although the last bytes went out, so the count of pending bytes
        // decides, not the return value.
        if (!m_process->waitForBytesWritten(int(deadline.remainingTime())) || deadline.hasExpired())
            return m_process->bytesToWrite() == 0;
    }
    return true;
}

std::optional<QByteArray> WexcombeSession::_readAnswer(int limitMs)
{
    const QDeadlineTimer deadline(limitMs);
    QByteArray answer;
    for (;;) {
        // Asks only for the bytes still missing: with 2 of 3 here, 1 more is read and anything
        // beyond it stays buffered.
        answer += m_process->read(kAnswerBytes - answer.size());
        if (answer.size() == kAnswerBytes)
            return answer;
        if (m_process->waitForReadyRead(int(deadline.remainingTime())))
            continue;
        // A tool that has ended may still have left its last bytes.
        if (m_process->bytesAvailable() > 0)
            continue;
        if (m_process->state() == QProcess::NotRunning || deadline.hasExpired())
            return std::nullopt;
    }
}

void WexcombeSession::_lose(const QString& why)
{
    Platform::Log::line(u"##### the AppleTalk tool "_s + why);
    WexcombeWrapper::killAndReap(*m_process);
    m_process.reset();
}

void WexcombeSession::end()
{
    if (!m_process)
        return;
    m_process->closeWriteChannel();
    // waitForFinished() also returns false for a process that has already ended, so the state is
    // checked first to avoid a false timeout message.
    if (m_process->state() != QProcess::NotRunning && !m_process->waitForFinished(WexcombeWrapper::limits().exitMs)) {
        Platform::Log::line(u"##### the AppleTalk tool did not end within %1 ms of its input's end"_s.arg(
            WexcombeWrapper::limits().exitMs));
        WexcombeWrapper::killAndReap(*m_process);
    }
    m_process.reset();
}
