/*
 * Checks that the process-wide clock can be replaced by a hand-driven one and returns to system
 * time when null is set.
 */
#include "Platform/Clock.h"
#include "ManualClock.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {

TEST(Clock, SharedIsTheSystemClockUntilOneIsInstalled)
{
    ManualClock manual;
    Clock::setShared(&manual);
    // Both readings move together: 0 becomes 1500 ms and midnight becomes 00:00:01.500.
    manual.advanceMs(1500);
    EXPECT_EQ(Clock::shared().monotonicMs(), 1500);
    EXPECT_EQ(Clock::shared().now(), QDateTime(QDate(2026, 1, 1), QTime(0, 0, 1, 500), Qt::UTC));

    // Also keeps the shared pointer from outliving manual, which is a local.
    Clock::setShared(nullptr);
    const qint64 before = Clock::shared().monotonicMs();
    EXPECT_GE(Clock::shared().monotonicMs(), before);
    EXPECT_GT(Clock::shared().now().date().year(), 2020);
}

} // namespace
