#pragma once

#include "Platform/Clock.h"

namespace Platform {

// A clock that stands still until the test moves it; installed with Clock::setShared.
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
