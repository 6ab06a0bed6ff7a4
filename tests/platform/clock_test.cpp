/*
 * Compares Clock with the system time, then with a TestClock that takes over its readings. The
 * static calls on Clock follow the TestClock while that object lives, and its destruction brings
 * the system clock back, so the inner braces are part of the test.
 */
#include "platform/state/clock.h"

#include <gtest/gtest.h>

namespace tav {
namespace {

TEST(Clock, FollowsTheSystemClockWhenNotFrozen)
{
    // Time moves on between calls, so the reading can only be held between two others.
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = Clock::now();
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
    EXPECT_EQ(Clock::today(), now.date());
}

TEST(Clock, TestClockFreezesSetsAndAdvances)
{
    const QDateTime start(QDate(2026, 3, 15), QTime(9, 5, 0));
    {
        TestClock clock(start);
        EXPECT_EQ(Clock::now(), start);
        EXPECT_EQ(Clock::now(), start);  // frozen: no time passes by itself
        struct Step {
            qint64 advanceSecs;
            QDateTime expected;
        };
        // The steps add up: 09:06 plus 15 hours is 00:06 the next day, and minus 86400 seconds is
        // the same time a day earlier.
        const Step steps[] = {
            {60, QDateTime(QDate(2026, 3, 15), QTime(9, 6, 0))},
            {15 * 3600, QDateTime(QDate(2026, 3, 16), QTime(0, 6, 0))},  // over midnight
            {-86400, QDateTime(QDate(2026, 3, 15), QTime(0, 6, 0))},
        };
        for (const Step &s : steps) {
            clock.advanceSecs(s.advanceSecs);
            EXPECT_EQ(Clock::now(), s.expected);
            EXPECT_EQ(Clock::today(), s.expected.date());
        }
        clock.advanceMsecs(1500);
        EXPECT_EQ(Clock::now().time(), QTime(0, 6, 1, 500));

        clock.set(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));
        EXPECT_EQ(Clock::todayValue(), Date::fromYmd(2024, 2, 29));
        EXPECT_EQ(Clock::nowValue().toString(), "2024.02.29 23:59:59");
    }
    EXPECT_NE(Clock::today(), QDate(2024, 2, 29));  // the system clock is back
}

}  // namespace
}  // namespace tav
