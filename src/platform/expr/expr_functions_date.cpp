// Date and time functions. Dates read and print as 'yyyy.mm.dd'; the empty
// date stays empty through them and gives 0 for its parts.

#include "platform/expr/expr_builtins.h"

#include "platform/state/clock.h"
#include "platform/expr/expr_ops.h"

namespace tav::expr {

namespace {

QDateTime nowToSecond()
{
    QDateTime now = Clock::now();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return now;
}

// DATE(y, m, d) and DATETIME(y, m, d, ...) parts; reports bad ones.
std::optional<QDate> dateFromParts(FunctionContext &fc, Args a)
{
    int parts[3];
    for (std::size_t i = 0; i < 3; ++i) {
        const auto n = intArg(fc, a, i);
        if (!n)
            return std::nullopt;
        // Clamping comes before the narrowing to int, which could otherwise turn a huge number
        // into a plausible part: 4294967298 would wrap to month 2. Held to 100000 it stays invalid
        // as a month or day, and as a year the range check below refuses it.
        parts[i] = int(std::clamp<std::int64_t>(*n, -1, 100000));
    }
    const QDate d(parts[0], parts[1], parts[2]);
    // QDate itself accepts negative years and years of five digits; the limits 1 to 9999 keep the
    // year within the four digits of the printed form.
    if (!d.isValid() || d.year() < 1 || d.year() > 9999) {
        fc.fail(QStringLiteral("érvénytelen dátum"));
        return std::nullopt;
    }
    return d;
}

// `part` is called only for a filled date, so the lambdas passed in need no check for the empty
// one.
template <class Part>
Value datePart(FunctionContext &fc, Args a, Part part)
{
    if (anyNull(a))
        return Value();
    const auto d = dateArg(fc, a, 0);
    if (!d)
        return Value();
    return Value::number(std::int64_t(d->isEmpty() ? 0 : part(d->toQDate())));
}

// Widens a date to the midnight that starts it (0 milliseconds) and passes a datetime through, so
// the functions built on it take either type. Another type is reported with its 1-based position
// and type code. Callers test for null first.
std::optional<DateTime> dateTimeArg(FunctionContext &fc, Args a, std::size_t i)
{
    if (a[i].type() == Type::DateTime)
        return a[i].toDateTime();
    if (a[i].type() == Type::Date)
        return DateTime::fromParts(a[i].toDate(), 0);
    fc.fail(QStringLiteral("a(z) %1. argumentum típusa hibás: dátum kell (%2)").arg(i + 1).arg(QChar::fromLatin1(char(a[i].type()))));
    return std::nullopt;
}

}  // namespace

Value fnDate(FunctionContext &fc, Args a)
{
    if (a.empty())
        return Value::date(Date(Clock::now().date()));
    if (a.size() != 3) {
        fc.fail(QStringLiteral("a DATE() argumentum nélkül vagy évvel, hónappal, nappal hívható"));
        return Value();
    }
    if (anyNull(a))
        return Value();
    const auto d = dateFromParts(fc, a);
    return d ? Value::date(Date(*d)) : Value();
}

Value fnDateTime(FunctionContext &fc, Args a)
{
    if (a.empty())
        return Value::dateTime(DateTime(nowToSecond()));
    if (a.size() < 3) {
        fc.fail(QStringLiteral("a DATETIME() argumentum nélkül vagy legalább évvel, hónappal, nappal hívható"));
        return Value();
    }
    if (anyNull(a))
        return Value();
    const auto d = dateFromParts(fc, a);
    if (!d)
        return Value();
    int hms[3] = {0, 0, 0};
    for (std::size_t i = 3; i < a.size(); ++i) {
        const auto n = intArg(fc, a, i);
        if (!n)
            return Value();
        // Both clamp limits, -1 and 100, are invalid as hour, minute and second alike, so QTime
        // still refuses an out-of-range number after the narrowing to int. Parts not given stay 0:
        // DATETIME(2024, 5, 1, 8) is 08:00:00.
        hms[i - 3] = int(std::clamp<std::int64_t>(*n, -1, 100));
    }
    const QTime t(hms[0], hms[1], hms[2]);
    if (!t.isValid()) {
        fc.fail(QStringLiteral("érvénytelen időpont"));
        return Value();
    }
    return Value::dateTime(DateTime::fromParts(Date(*d), t.msecsSinceStartOfDay()));
}

Value fnTime(FunctionContext &, Args)
{
    return Value::character(nowToSecond().time().toString(u"hh:mm:ss"));
}

Value fnCtod(FunctionContext &fc, Args a)
{
    if (anyNull(a))
        return Value();
    const auto s = textArg(fc, a, 0);
    return s ? Value::date(Date::parse(*s)) : Value();
}

// DTOC(d) 'yyyy.mm.dd'; DTOC(d, 1) 'yyyymmdd' like DTOS.
Value fnDtoc(FunctionContext &fc, Args a)
{
    if (anyNull(a))
        return Value();
    const auto d = dateArg(fc, a, 0);
    if (!d)
        return Value();
    if (a.size() > 1)
        return fnDtos(fc, a.first(1));
    return Value::character(d->toString());
}

Value fnDtos(FunctionContext &fc, Args a)
{
    if (anyNull(a))
        return Value();
    const auto d = dateArg(fc, a, 0);
    if (!d)
        return Value();
    // Eight blanks keep the width of a filled date, so an empty date sorts as text before the
    // filled ones.
    return Value::character(d->isEmpty() ? QString(8, u' ') : d->toQDate().toString(u"yyyyMMdd"));
}

Value fnCtot(FunctionContext &fc, Args a)
{
    if (anyNull(a))
        return Value();
    const auto s = textArg(fc, a, 0);
    return s ? Value::dateTime(DateTime::parse(*s)) : Value();
}

// TTOC(t) 'yyyy.mm.dd hh:mm:ss'; TTOC(t, 1) 'yyyymmddhhmmss'; TTOC(t, 2) 'hh:mm:ss'.
Value fnTtoc(FunctionContext &fc, Args a)
{
    if (anyNull(a))
        return Value();
    const auto t = dateTimeArg(fc, a, 0);
    // The form is read only once the first argument is good; 0 stands in when it was omitted or
    // when `t` failed, and the test below catches the second case.
    const auto form = a.size() > 1 && t ? intArg(fc, a, 1) : std::optional<std::int64_t>(0);
    if (!t || !form)
        return Value();
    if (*form == 1)
        return Value::character(t->isEmpty() ? QString(14, u' ') : t->toQDateTime().toString(u"yyyyMMddHHmmss"));
    if (*form == 2)
        return Value::character(t->isEmpty() ? QString(8, u' ') : t->toQDateTime().toString(u"HH:mm:ss"));
    return Value::character(t->toString());
}

Value fnTtod(FunctionContext &fc, Args a)
{
    if (anyNull(a))
        return Value();
    const auto t = dateTimeArg(fc, a, 0);
    return t ? Value::date(t->date()) : Value();
}

Value fnDtot(FunctionContext &fc, Args a)
{
    if (anyNull(a))
        return Value();
    const auto t = dateTimeArg(fc, a, 0);
    return t ? Value::dateTime(*t) : Value();
}

Value fnYear(FunctionContext &fc, Args a)
{
    return datePart(fc, a, [](const QDate &d) { return d.year(); });
}

Value fnMonth(FunctionContext &fc, Args a)
{
    return datePart(fc, a, [](const QDate &d) { return d.month(); });
}

Value fnDay(FunctionContext &fc, Args a)
{
    return datePart(fc, a, [](const QDate &d) { return d.day(); });
}

// DOW(d [, first day]): 1 for the first day of the week, Sunday by default.
Value fnDow(FunctionContext &fc, Args a)
{
    if (anyNull(a))
        return Value();
    const auto first = a.size() > 1 ? intArg(fc, a, 1) : std::optional<std::int64_t>(1);
    if (!first)
        return Value();
    if (*first < 1 || *first > 7) {
        fc.fail(QStringLiteral("a hét első napja 1 és 7 között lehet"));
        return Value();
    }
    return datePart(fc, a.first(1), [&](const QDate &d) {
        const int sundayBased = d.dayOfWeek() % 7;  // Sunday 0 .. Saturday 6
        // Adding 7 keeps the left side of % from going negative. With Monday as the first day (2),
        // Monday gives (1 - 1 + 7) % 7 + 1 = 1 and Sunday (0 - 1 + 7) % 7 + 1 = 7.
        return int((sundayBased - (*first - 1) + 7) % 7) + 1;
    });
}

Value fnGoMonth(FunctionContext &fc, Args a)
{
    if (anyNull(a))
        return Value();
    const auto d = dateArg(fc, a, 0);
    const auto months = d ? intArg(fc, a, 1) : std::nullopt;
    if (!d || !months)
        return Value();
    if (d->isEmpty())
        return Value::date(*d);
    // 120000 months are 10000 years, more than the span from year 1 to 9999, so no reachable
    // result is lost and the count fits the int that addMonths takes.
    if (std::abs(*months) > 120000) {
        fc.fail(dateRangeError());
        return Value();
    }
    // addMonths falls back to the last day of a shorter month: 2024.01.31 plus 1 gives 2024.02.29.
    const QDate moved = d->toQDate().addMonths(int(*months));
    if (!moved.isValid() || moved.year() < 1 || moved.year() > 9999) {
        fc.fail(dateRangeError());
        return Value();
    }
    return Value::date(Date(moved));
}

}  // namespace tav::expr
