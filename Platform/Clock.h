#pragma once

#include <QDateTime>
#include <QtGlobal>

namespace Platform {

// The time as the code sees it; a test installs a ManualClock and moves it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const;
    // Milliseconds on a monotonic scale.
    virtual qint64 monotonicMs() const;

    static Clock& shared();
    // Installs a clock (nullptr: the system clock again). The caller keeps ownership.
    static void setShared(Clock* clock);
};

class ManualClock : public Clock {
public:
    explicit ManualClock(const QDateTime& start = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC)) : m_now(start) {}
    QDateTime now() const override { return m_now; }
    qint64 monotonicMs() const override { return m_ms; }
    void advanceMs(qint64 ms)
    {
        m_now = m_now.addMSecs(ms);
        m_ms += ms;
    }

private:
    QDateTime m_now;
    qint64 m_ms = 0;
};

} // namespace Platform
