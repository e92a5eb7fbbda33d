#pragma once

#include <QDateTime>
#include <QtGlobal>

namespace Platform {

// The time as the code sees it; a test installs a clock of its own and moves it.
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

} // namespace Platform
