/*
 * Evaluates the operators of the expression language on two values, or the sign on one. binary()
 * settles null operands first, then sends + and - through a choice by type pair, the other
 * arithmetic straight to arithmetic(), and the rest to comparison(). Number work stays on 128-bit
 * decimals unless an operand is floating point, and results pass a range or finiteness check
 * before they are wrapped in a value. Failures travel through the shared `error` string next to a
 * null, false or unordered result. The comparison paths also read that string back, so it must be
 * empty on entry.
 */
#include "platform/expr/expr_ops.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tav::expr {

namespace {

// The limit on the raw units grows with the scale: at scale 2 the units must stay below 10^22,
// since two of the digits are decimals.
constexpr int kExactDigits = 20;     // integer digits an exact number may have
// This is where exactDivide starts; operands with more decimals raise it, and large ones can push
// it down.
constexpr int kDivisionScale = 12;   // decimals kept by '/'
constexpr std::int64_t kMsPerDay = 86'400'000;
// Julian day numbers, both ends inclusive. dateShift compares days with them directly, timeShift
// multiplies them up to milliseconds.
constexpr std::int64_t kFirstDay = 1'721'426;  // 0001-01-01
constexpr std::int64_t kLastDay = 5'373'484;   // 9999-12-31

// 10^n for n in 0..38, the range of Int128.
Int128 pow10(int n)
{
    // Built once, on the first call. 10^38 is the largest power of ten that a signed 128-bit
    // integer holds, hence 39 entries.
    static const auto table = [] {
        std::array<Int128, 39> t{};
        t[0] = 1;
        for (std::size_t i = 1; i < t.size(); ++i)
            t[i] = t[i - 1] * 10;
        return t;
    }();
    // The clamp keeps the index inside the table: a negative n yields 1 and anything above 38
    // yields 10^38, so callers must stay in range to get the true power.
    return table[std::size_t(std::clamp(n, 0, 38))];
}


// Drops trailing zero decimals down to `minScale`.
Decimal trimScale(Decimal d, int minScale)
{
    // The value does not change, only its form: 2500 at scale 3 with minScale 1 becomes 250 at
    // scale 2, then 25 at scale 1. Zero divides evenly each time and so goes all the way down to
    // minScale.
    while (d.scale() > minScale && d.units() % 10 == 0)
        d = Decimal::fromUnits(d.units() / 10, d.scale() - 1);
    return d;
}

// Families of types that may meet in one operation. Operands of different kinds are a mismatch in
// comparisons, while types within a kind mix freely, such as Integer with Currency or Date with
// DateTime.
enum class Kind { Null, Text, Number, Time, Logical, Binary };

Kind kindOf(const Value &v)
{
    switch (v.type()) {
    case Type::Null: return Kind::Null;
    case Type::Character:
    case Type::Memo: return Kind::Text;
    case Type::Numeric:
    case Type::Float:
    case Type::Integer:
    case Type::Currency: return Kind::Number;
    case Type::Date:
    case Type::DateTime: return Kind::Time;
    case Type::Logical: return Kind::Logical;
    case Type::General:
    case Type::Blob: return Kind::Binary;
    }
    return Kind::Null;
}

// Milliseconds on one axis for dates and datetimes; empty values sort first.
std::int64_t timeOf(const Value &v)
{
    if (v.type() == Type::Date) {
        const Date d = v.toDate();
        // A date counts as the midnight that starts it, so it equals a datetime at 00:00 of the
        // same day. This relies on msecs() counting from Julian day 0, as the bounds in timeShift
        // do too.
        return d.isEmpty() ? std::numeric_limits<std::int64_t>::min() : d.julianDay() * kMsPerDay;
    }
    const DateTime t = v.toDateTime();
    return t.isEmpty() ? std::numeric_limits<std::int64_t>::min() : t.msecs();
}

template <class T>
Ordering orderOf(const T &a, const T &b)
{
    // Needs nothing but operator<. Two values of which neither is less than the other come out as
    // Equal.
    return a < b ? Ordering::Less : b < a ? Ordering::Greater : Ordering::Equal;
}

// The spelling used in the language, for error messages.
QString opName(BinaryOp op)
{
    switch (op) {
    case BinaryOp::Add: return QStringLiteral("+");
    case BinaryOp::Subtract: return QStringLiteral("-");
    case BinaryOp::Multiply: return QStringLiteral("*");
    case BinaryOp::Divide: return QStringLiteral("/");
    case BinaryOp::Power: return QStringLiteral("^");
    case BinaryOp::Modulo: return QStringLiteral("%");
    case BinaryOp::Equal: return QStringLiteral("=");
    case BinaryOp::ExactEqual: return QStringLiteral("==");
    case BinaryOp::NotEqual: return QStringLiteral("<>");
    case BinaryOp::Less: return QStringLiteral("<");
    case BinaryOp::Greater: return QStringLiteral(">");
    case BinaryOp::LessEqual: return QStringLiteral("<=");
    case BinaryOp::GreaterEqual: return QStringLiteral(">=");
    case BinaryOp::Contains: return QStringLiteral("$");
    }
    return QString();
}

// Returns false when the product does not fit 128 bits or leaves the exact range; `out` may have
// been written by then. Both operands are read in full before `out` is assigned, so `out` may be
// the same object as `a`, which the power loop depends on.
bool exactMultiply(const Decimal &a, const Decimal &b, Decimal &out)
{
    Int128 product;
    if (__builtin_mul_overflow(a.units(), b.units(), &product))
        return false;
    // Scales add up: 1.5 * 1.25 is 15 * 125 = 1875 at scale 3, or 1.875. Rounding comes once,
    // after the full product is known.
    const int scale = a.scale() + b.scale();
    out = Decimal::fromUnits(product, scale);
    if (scale > Decimal::kMaxScale)
        out = out.rounded(Decimal::kMaxScale);
    return isExactRange(out);
}

bool exactDivide(const Decimal &a, const Decimal &b, Decimal &out)
{
    // Decimal::divide scales the dividend up by 10^shift; find the most
    // decimals for which that cannot overflow.
    for (int scale = std::max({kDivisionScale, int(a.scale()), int(b.scale())}); scale >= 0; --scale) {
        // The quotient of the units needs the dividend raised by this many powers of ten. For 1 /
        // 3 that is 12 and the result is 0.333333333333. With 10^27 units at scale 8 over a
        // divisor also at scale 8, a shift of 12 would give 10^39 and overflow, so the loop
        // settles on 11 decimals.
        const int shift = scale + b.scale() - a.scale();
        Int128 scaled;
        // `scaled` is only a probe for overflow; its value is not used. A negative shift does not
        // enlarge the dividend and needs no probe.
        if (shift >= 0 && __builtin_mul_overflow(a.units(), pow10(std::min(shift, 38)), &scaled))
            continue;
        // Padding zeros go, but not below the finer operand scale: 10 / 4 is found as
        // 2.500000000000 and returned as 2.5.
        out = trimScale(Decimal::divide(a, b, scale), std::max(a.scale(), b.scale()));
        return isExactRange(out);
    }
    return false;
}

// The range check comes first, so an overflow stays null and is not wrapped as currency. Division
// and power skip this helper and give a plain number even for currency operands.
Value numberResult(const Decimal &d, bool currency, QString &error)
{
    const Value v = checkedNumber(d, error);
    return currency && !v.isNull() ? Value::currency(d) : v;
}

// Both operands must be non-null and numeric, which the callers check. One Float operand moves the
// whole calculation to double; otherwise it runs on decimals.
Value arithmetic(BinaryOp op, const Value &a, const Value &b, QString &error)
{
    if (a.type() == Type::Float || b.type() == Type::Float) {
        const double x = a.toDouble(), y = b.toDouble();
        switch (op) {
        case BinaryOp::Add: return checkedFloat(x + y, error);
        case BinaryOp::Subtract: return checkedFloat(x - y, error);
        case BinaryOp::Multiply: return checkedFloat(x * y, error);
        case BinaryOp::Divide:
            // Tested before dividing, since the infinity or NaN would otherwise be reported by
            // checkedFloat as an overflow.
            if (y == 0) {
                error = QStringLiteral("nullával való osztás");
                return Value();
            }
            return checkedFloat(x / y, error);
        case BinaryOp::Modulo:
            if (y == 0) {
                error = QStringLiteral("nullával való osztás");
                return Value();
            }
            // Flooring gives the remainder the sign of the divisor, as in the decimal branch: -7 %
            // 3 is -7 - 3 * (-3) = 2.
            return checkedFloat(x - y * std::floor(x / y), error);
        case BinaryOp::Power: return checkedFloat(std::pow(x, y), error);
        default: return Value();
        }
    }
    const Decimal x = decimalOf(a), y = decimalOf(b);
    // Later steps multiply units by a power of ten without an overflow check. They rely on this
    // test, which keeps the aligned units below 10^(20 + scale).
    if (!isExactRange(x) || !isExactRange(y)) {
        error = overflowError();
        return Value();
    }
    const bool currency = a.type() == Type::Currency || b.type() == Type::Currency;
    switch (op) {
    case BinaryOp::Add:
    case BinaryOp::Subtract: {
        // Units can be added only at a common scale: 1.5 + 0.25 becomes 150 + 25 = 175 at scale 2,
        // or 1.75.
        const int scale = std::max(x.scale(), y.scale());
        const Int128 ux = x.units() * pow10(scale - x.scale());
        const Int128 uy = y.units() * pow10(scale - y.scale());
        Int128 sum;
        const bool overflow = op == BinaryOp::Add ? __builtin_add_overflow(ux, uy, &sum) : __builtin_sub_overflow(ux, uy, &sum);
        if (overflow) {
            error = overflowError();
            return Value();
        }
        return numberResult(Decimal::fromUnits(sum, scale), currency, error);
    }
    case BinaryOp::Multiply: {
        Decimal product;
        // If the full product does not fit, both factors are rounded to 9 decimals and multiplied
        // again, giving up fine digits to gain range. Only a second failure is an overflow.
        if (!exactMultiply(x, y, product) && !exactMultiply(x.rounded(9), y.rounded(9), product)) {
            error = overflowError();
            return Value();
        }
        return numberResult(product, currency, error);
    }
    case BinaryOp::Divide: {
        if (y.isZero()) {
            error = QStringLiteral("nullával való osztás");
            return Value();
        }
        Decimal quotient;
        if (!exactDivide(x, y, quotient)) {
            error = overflowError();
            return Value();
        }
        return checkedNumber(quotient, error);
    }
    case BinaryOp::Modulo: {
        if (y.isZero()) {
            error = QStringLiteral("nullával való osztás");
            return Value();
        }
        // The remainder takes the sign of the divisor.
        const int scale = std::max(x.scale(), y.scale());
        const Int128 ux = x.units() * pow10(scale - x.scale());
        const Int128 uy = y.units() * pow10(scale - y.scale());
        // The built-in % follows the dividend, so -7 % 3 leaves -1 and adding the divisor gives 2;
        // likewise 7 % -3 leaves 1 and becomes -2. A zero remainder must be left alone, or it
        // would turn into the divisor.
        Int128 r = ux % uy;
        if (r != 0 && ((r < 0) != (uy < 0)))
            r += uy;
        return numberResult(Decimal::fromUnits(r, scale), currency, error);
    }
    case BinaryOp::Power: {
        const double e = b.toDouble();
        // Whole exponents from 0 to 64 are multiplied out in decimals, so 1.1^2 is exactly 1.21
        // and x^0 is 1 even for zero. Negative, fractional and larger exponents go through double
        // and give a floating result.
        if (isWhole(b) && e >= 0 && e <= 64) {
            Decimal result = Decimal::fromInt(1);
            for (int i = 0; i < int(e); ++i) {
                // There is no retry with rounded factors here, unlike in Multiply; the first
                // product that does not fit ends the calculation.
                if (!exactMultiply(result, x, result)) {
                    error = overflowError();
                    return Value();
                }
            }
            return checkedNumber(result, error);
        }
        const double r = std::pow(x.toDouble(), e);
        // A negative base with a fractional exponent ends here, for example (-8)^0.5. Without this
        // test checkedFloat would call it an overflow.
        if (std::isnan(r)) {
            error = QStringLiteral("érvénytelen hatványozás");
            return Value();
        }
        return checkedFloat(r, error);
    }
    default: return Value();
    }
}

// Whole days of a numeric value, for date arithmetic.
bool daysOf(const Value &v, std::int64_t &days, QString &error)
{
    const double d = v.toDouble();
    // Written as a negated comparison so that NaN fails too. The bound exceeds the whole calendar,
    // and it must precede the cast, which is undefined for a double outside the integer range.
    if (!(std::fabs(d) < 1e7)) {
        error = dateRangeError();
        return false;
    }
    // Fractions are cut toward zero, so both 1.9 and -1.9 move a date by a single day.
    days = static_cast<std::int64_t>(std::trunc(d));
    return true;
}

Value timeShift(const DateTime &t, const Value &seconds, bool subtract, QString &error)
{
    const double s = seconds.toDouble();
    // The calendar spans about 3.16e11 seconds, so no larger shift could land inside it. The test
    // also rejects NaN and keeps llround in range, and it comes before the empty case: a huge
    // shift is an error even on an empty datetime.
    if (!(std::fabs(s) < 4e11)) {
        error = dateRangeError();
        return Value();
    }
    if (t.isEmpty())
        return Value::dateTime(t);
    const std::int64_t ms = t.msecs() + (subtract ? -1 : 1) * std::llround(s * 1000);
    // The upper end is exclusive and lies at the midnight after the last day, so every millisecond
    // of 9999-12-31 is allowed.
    if (ms < kFirstDay * kMsPerDay || ms >= (kLastDay + 1) * kMsPerDay) {
        error = dateRangeError();
        return Value();
    }
    return Value::dateTime(DateTime::fromMsecs(ms));
}

// Tries the permitted pairs in turn and falls through to a mismatch. A number may stand left of a
// date only for +, and subtracting a Date from a DateTime, or the reverse, is not accepted.
Value addOrSubtract(BinaryOp op, const Value &a, const Value &b, QString &error)
{
    const Kind ka = kindOf(a), kb = kindOf(b);
    const bool add = op == BinaryOp::Add;
    if (ka == Kind::Text && kb == Kind::Text) {
        if (add)
            return concat(a.text(), b.text(), error);
        // The blanks that trail the left side go to the end.
        const QString left = text::rtrim(a.text());
        // "ab  " - "c" gives "abc  ": the same total length with the blanks moved. A null from the
        // first join means the limit was hit, and it is passed on with its error.
        const Value joined = concat(left, b.text(), error);
        return joined.isNull() ? joined : concat(joined.text(), QString(a.text().size() - left.size(), u' '), error);
    }
    if (ka == Kind::Number && kb == Kind::Number)
        return arithmetic(op, a, b, error);
    std::int64_t days = 0;
    if (a.type() == Type::Date && kb == Kind::Number)
        return daysOf(b, days, error) ? dateShift(a.toDate(), add ? days : -days, error) : Value();
    if (add && ka == Kind::Number && b.type() == Type::Date)
        return daysOf(a, days, error) ? dateShift(b.toDate(), days, error) : Value();
    if (a.type() == Type::DateTime && kb == Kind::Number)
        return timeShift(a.toDateTime(), b, !add, error);
    if (add && ka == Kind::Number && b.type() == Type::DateTime)
        return timeShift(b.toDateTime(), a, false, error);
    if (!add && a.type() == Type::Date && b.type() == Type::Date) {
        const Date x = a.toDate(), y = b.toDate();
        // An empty date on either side gives 0 days, not an error.
        return Value::number(x.isEmpty() || y.isEmpty() ? 0 : x.julianDay() - y.julianDay());
    }
    if (!add && a.type() == Type::DateTime && b.type() == Type::DateTime) {
        const DateTime x = a.toDateTime(), y = b.toDateTime();
        if (x.isEmpty() || y.isEmpty())
            return Value::number(0);
        // Milliseconds are read as a decimal with scale 3, so 1500 becomes 1.5 seconds and 2000 is
        // trimmed to 2.
        return Value::number(trimScale(Decimal::fromUnits(x.msecs() - y.msecs(), 3), 0));
    }
    error = typeMismatch(opName(op), a, b);
    return Value();
}

// Callers have removed nulls and pass an empty `error`. False may mean either "does not hold" or a
// failure, so they must look at `error` when that matters.
bool comparison(BinaryOp op, const Value &a, const Value &b, QString &error)
{
    const Kind kind = kindOf(a);
    if (kind != kindOf(b) || (op == BinaryOp::Contains && kind != Kind::Text)) {
        error = typeMismatch(opName(op), a, b);
        return false;
    }
    if (kind == Kind::Text) {
        const QString &x = a.text(), &y = b.text();
        switch (op) {
        // An empty needle is contained in nothing here, although QString::contains would say yes.
        case BinaryOp::Contains: return !x.isEmpty() && y.contains(x);
        case BinaryOp::ExactEqual: return text::exactEquals(x, y);
        case BinaryOp::Equal: return text::nonExactEquals(x, y);
        case BinaryOp::NotEqual: return !text::nonExactEquals(x, y);
        default: break;
        }
        // With the non-exact '=', text equal so far counts as equal for <= and >=.
        if (text::nonExactEquals(x, y))
            return op == BinaryOp::LessEqual || op == BinaryOp::GreaterEqual;
        const int c = text::collate(x, y);
        switch (op) {
        case BinaryOp::Less: return c < 0;
        case BinaryOp::Greater: return c > 0;
        case BinaryOp::LessEqual: return c <= 0;
        default: return c >= 0;
        }
    }
    const Ordering o = order(a, b, error);
    // Any text already in `error` makes the comparison false, including one left from before the
    // call.
    if (!error.isEmpty())
        return false;
    switch (op) {
    case BinaryOp::Equal:
    case BinaryOp::ExactEqual: return o == Ordering::Equal;
    case BinaryOp::NotEqual: return o != Ordering::Equal;
    case BinaryOp::Less: return o == Ordering::Less;
    case BinaryOp::Greater: return o == Ordering::Greater;
    case BinaryOp::LessEqual: return o != Ordering::Greater;
    default: return o != Ordering::Less;
    }
}

}  // namespace

// The scale is tested before the power is taken, so pow10 is asked only for accepted scales.
bool isExactRange(const Decimal &d)
{
    const Int128 u = d.units() < 0 ? -d.units() : d.units();
    return d.scale() >= 0 && d.scale() <= Decimal::kMaxScale && u < pow10(kExactDigits + d.scale());
}

QString dateRangeError()
{
    return QStringLiteral("a dátum kívül esik a megengedett tartományon");
}

QString overflowError()
{
    return QStringLiteral("numerikus túlcsordulás");
}

QString typeMismatch(const QString &op, const Value &a, const Value &b)
{
    // The type's code is printed as a character. All parts go into one arg() call, which
    // substitutes in a single pass and does not search the inserted text for markers.
    return QStringLiteral("típushiba a(z) '%1' műveletnél (%2, %3)")
        .arg(op, QChar::fromLatin1(char(a.type())), QChar::fromLatin1(char(b.type())));
}

Decimal decimalOf(const Value &v)
{
    switch (v.type()) {
    case Type::Integer: return Decimal::fromInt(v.toInt());
    case Type::Float: return Decimal::fromDouble(v.toDouble(), 10);
    default: return v.toDecimal();
    }
}

bool isWhole(const Value &v)
{
    // A Float is tested directly, because decimalOf rounds to 10 decimals and would make
    // 1.00000000001 look whole. Infinity equals its own truncation, hence the isfinite test.
    if (v.type() == Type::Float) {
        const double d = v.toDouble();
        return std::isfinite(d) && d == std::trunc(d);
    }
    const Decimal d = decimalOf(v);
    return d.truncated(0) == d;
}

Value checkedNumber(const Decimal &d, QString &error)
{
    if (!isExactRange(d)) {
        error = overflowError();
        return Value();
    }
    return Value::number(d);
}

Value checkedFloat(double d, QString &error)
{
    if (!std::isfinite(d)) {
        error = overflowError();
        return Value();
    }
    return Value::floating(d);
}

// An empty date stays empty whatever the shift. `days` must be small enough for the sum not to
// overflow; daysOf keeps its results under ten million either way.
Value dateShift(const Date &d, std::int64_t days, QString &error)
{
    if (d.isEmpty())
        return Value::date(d);
    const std::int64_t jd = d.julianDay() + days;
    if (jd < kFirstDay || jd > kLastDay) {
        error = dateRangeError();
        return Value();
    }
    return Value::date(Date::fromJulianDay(jd));
}

Value concat(const QString &a, const QString &b, QString &error)
{
    // Checked before joining, so an oversized text is not built at all.
    if (a.size() + b.size() > kMaxText) {
        error = QStringLiteral("túl hosszú szöveg");
        return Value();
    }
    return Value::character(a + b);
}

// On a mismatch or nulls the result is Unordered and `error` is set. Text is ranked by collation
// alone, so two texts that looseEquals accepts may still be ordered apart.
Ordering order(const Value &a, const Value &b, QString &error)
{
    const Kind ka = kindOf(a);
    if (ka != kindOf(b) || ka == Kind::Null) {
        error = typeMismatch(QStringLiteral("<"), a, b);
        return Ordering::Unordered;
    }
    switch (ka) {
    case Kind::Text: {
        const int c = text::collate(a.text(), b.text());
        return c < 0 ? Ordering::Less : c > 0 ? Ordering::Greater : Ordering::Equal;
    }
    case Kind::Number:
        // A Float, or a decimal beyond the exact range, makes both sides compare as double, where
        // neighbouring large numbers can come out equal.
        if (a.type() == Type::Float || b.type() == Type::Float || !isExactRange(decimalOf(a)) || !isExactRange(decimalOf(b)))
            return orderOf(a.toDouble(), b.toDouble());
        return orderOf(decimalOf(a), decimalOf(b));
    case Kind::Time: return orderOf(timeOf(a), timeOf(b));
    case Kind::Logical: return orderOf(a.toBool(), b.toBool());
    case Kind::Binary: return orderOf(a.bytes(), b.bytes());
    case Kind::Null: break;
    }
    return Ordering::Unordered;
}

bool looseEquals(const Value &a, const Value &b, QString &error)
{
    const Kind ka = kindOf(a);
    if (ka != kindOf(b) || ka == Kind::Null) {
        error = typeMismatch(QStringLiteral("="), a, b);
        return false;
    }
    switch (ka) {
    case Kind::Text: return text::nonExactEquals(a.text(), b.text());
    case Kind::Binary: return a.bytes() == b.bytes();
    // The kinds already match and are not null, so order() cannot fail here.
    default: return order(a, b, error) == Ordering::Equal;
    }
}

Value binary(BinaryOp op, const Value &a, const Value &b, QString &error)
{
    // Null wins over a type mismatch: null + date is null with no error.
    if (a.isNull() || b.isNull())
        return Value();
    switch (op) {
    case BinaryOp::Add:
    case BinaryOp::Subtract: return addOrSubtract(op, a, b, error);
    case BinaryOp::Multiply:
    case BinaryOp::Divide:
    case BinaryOp::Power:
    case BinaryOp::Modulo:
        if (kindOf(a) != Kind::Number || kindOf(b) != Kind::Number) {
            error = typeMismatch(opName(op), a, b);
            return Value();
        }
        return arithmetic(op, a, b, error);
    default: {
        const bool holds = comparison(op, a, b, error);
        // A leftover message in `error` would turn a valid comparison into null.
        return error.isEmpty() ? Value::logical(holds) : Value();
    }
    }
}

int comparisonTruth(BinaryOp op, const Value &a, const Value &b, QString &error)
{
    if (a.isNull() || b.isNull())
        return -1;
    // A type mismatch gives 0, the same as a comparison that does not hold; only `error` tells
    // them apart.
    return comparison(op, a, b, error) ? 1 : 0;
}

Value negate(const Value &a, QString &error)
{
    if (a.isNull())
        return a;
    if (kindOf(a) != Kind::Number) {
        error = QStringLiteral("típushiba az előjelnél (%1)").arg(QChar::fromLatin1(char(a.type())));
        return Value();
    }
    if (a.type() == Type::Float)
        return Value::floating(-a.toDouble());
    if (a.type() == Type::Currency)
        return Value::currency(-a.toDecimal());
    // Integers go through Decimal too, whose wider units can hold the negation of the smallest
    // integer. The result is then a plain number, while Float and Currency keep their type.
    return Value::number(-decimalOf(a));
}

}  // namespace tav::expr
