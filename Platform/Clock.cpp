/*
 * Supplies wall time and monotonic milliseconds through overridable methods, with shared() picking
 * the installed clock, or a built-in one, afresh on each call.
 */
#include "Platform/Clock.h"

#include <atomic>
#include <chrono>

namespace Platform {

namespace {

std::atomic<Clock*> installedClock{nullptr};

Clock& systemClock()
{
    static Clock clock;
    return clock;
}

} // namespace

QDateTime Clock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 Clock::monotonicMs() const
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

Clock& Clock::shared()
{
    Clock* clock = installedClock.load();
    return clock ? *clock : systemClock();
}

// An installed clock must outlive every reference that shared() gave out.
void Clock::setShared(Clock* clock)
{
    installedClock.store(clock);
}

} // namespace Platform
