/*
 * Keeps one process-wide atomic value, either a marker for the live system clock or a frozen
 * moment; all reads go through now(), while TestClock sets the moment and puts the marker back
 * when it ends.
 */
#include "platform/state/clock.h"

#include <atomic>
#include <limits>
#include <cassert>

namespace tav {

namespace {
// Milliseconds since the epoch of the frozen moment; kLive: the system clock.
constexpr qint64 kLive = std::numeric_limits<qint64>::min();
std::atomic<qint64> frozenMsecs{kLive};
}  // namespace

QDateTime Clock::now()
{
    // Loaded once, so the test and the conversion see the same value.
    const qint64 frozen = frozenMsecs.load();
    return frozen == kLive ? QDateTime::currentDateTime() : QDateTime::fromMSecsSinceEpoch(frozen);
}

QDate Clock::today()
{
    return now().date();
}

Date Clock::todayValue()
{
    return Date(today());
}

DateTime Clock::nowValue()
{
    return DateTime(now());
}

TestClock::TestClock(const QDateTime &start)
{
    assert(frozenMsecs.load() == kLive && "one TestClock at a time");
    set(start);
}

TestClock::~TestClock()
{
    frozenMsecs.store(kLive);
}

void TestClock::set(const QDateTime &moment)
{
    frozenMsecs.store(moment.toMSecsSinceEpoch());
}

void TestClock::advanceMsecs(qint64 msecs)
{
    frozenMsecs.fetch_add(msecs);
}

}  // namespace tav
