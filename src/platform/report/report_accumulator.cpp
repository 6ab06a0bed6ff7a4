// Running calculations of a report.

#include "platform/report/report_accumulator.h"

#include <algorithm>
#include <cmath>

namespace tav {

void ReportAccumulator::reset()
{
    *this = ReportAccumulator(kind_);
}

void ReportAccumulator::add(const Value &value)
{
    // Counted before the null check, because Count reports rows while the averages and deviations
    // divide by count_.
    ++rows_;
    if (value.isNull())
        return;
    ++count_;
    if (min_.isNull() || compare(value, min_) == Ordering::Less)
        min_ = value;
    if (max_.isNull() || compare(value, max_) == Ordering::Greater)
        max_ = value;
    if (!value.isNumeric())
        return;
    // sum_ leaves floating values out, while sumDouble_ takes both sorts, so the switch to a
    // floating sum loses nothing added before.
    if (value.type() == Type::Float)
        floating_ = true;
    else
        sum_ = sum_ + value.toDecimal();
    const double x = value.toDouble();
    sumDouble_ += x;
    // delta must be taken before mean_ moves and the other factor after. For 2 then 4: delta 2,
    // mean_ 3, m2_ 2 * (4 - 3) = 2, so the variance is 2 / 2 = 1.
    const double delta = x - mean_;
    mean_ += delta / double(count_);
    m2_ += delta * (x - mean_);
}

Value ReportAccumulator::result() const
{
    switch (kind_) {
    case ReportCalcKind::Count:
        return Value::number(rows_);
    case ReportCalcKind::Sum:
        return floating_ ? Value::floating(sumDouble_) : Value::number(sum_);
    case ReportCalcKind::Average:
        if (count_ == 0)
            return Value();
        // Exact averages keep at least four decimals: 10 over 3 values gives 3.3333.
        return floating_ ? Value::floating(sumDouble_ / double(count_))
                         : Value::number(Decimal::divide(sum_, Decimal::fromInt(count_), std::max(4, sum_.scale())));
    case ReportCalcKind::Minimum:
        return min_;
    case ReportCalcKind::Maximum:
        return max_;
    case ReportCalcKind::Variance:
        return count_ == 0 ? Value() : Value::floating(m2_ / double(count_));
    case ReportCalcKind::StdDev:
        return count_ == 0 ? Value() : Value::floating(std::sqrt(m2_ / double(count_)));
    }
    return Value();
}

}  // namespace tav
