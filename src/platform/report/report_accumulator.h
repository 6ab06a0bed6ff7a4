#pragma once
// One running calculation of a report (count, sum, average, minimum, maximum,
// standard deviation, variance) over the values it is given. Sums of exact
// numbers stay exact; a floating value makes the sum floating. Deviation and
// variance are of the population (divided by n), as the language's
// CALCULATE STD() and VAR() give them.

#include "platform/report/report_design.h"
#include "platform/value/value.h"

#include <cstdint>

namespace tav {

class ReportAccumulator {
public:
    explicit ReportAccumulator(ReportCalcKind kind = ReportCalcKind::Sum) : kind_(kind) {}

    //! Starts again from no values.
    void reset();
    //! Takes one row's value; null is skipped (a count still counts the row).
    void add(const Value &value);
    //! The calculation so far: 0 for a count or sum of nothing, null for the
    //! others until a value came.
    Value result() const;

private:
    ReportCalcKind kind_;
    std::int64_t rows_ = 0;
    std::int64_t count_ = 0;
    bool floating_ = false;
    Decimal sum_;
    double sumDouble_ = 0;
    double mean_ = 0;  // Welford's running mean and squared distance
    double m2_ = 0;
    Value min_;
    Value max_;
};

}  // namespace tav
