#pragma once
// The system's time source. Every read of the date or the time goes through
// Clock, so that a test can freeze it at a moment of its choice (a birthday,
// 9:05 against 9:06) and move it on.

#include "platform/value/value.h"

#include <QDate>
#include <QDateTime>

namespace tav {

class Clock {
public:
    // The current local date and time (the frozen moment while a TestClock lives).
    static QDateTime now();
    static QDate today();
    // The same as runtime values (DATE(), DATETIME()).
    static Date todayValue();
    static DateTime nowValue();
};

// Freezes the clock of the process at `start` for its lifetime; the system
// clock comes back when it ends. One at a time; tests only.
class TestClock {
public:
    explicit TestClock(const QDateTime &start);
    ~TestClock();
    TestClock(const TestClock &) = delete;
    TestClock &operator=(const TestClock &) = delete;

    void set(const QDateTime &moment);
    void advanceMsecs(qint64 msecs);
    void advanceSecs(qint64 secs) { advanceMsecs(secs * 1000); }
};

}  // namespace tav
