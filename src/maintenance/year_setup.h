#pragma once
// Setting up a booking year once its EVEK row is saved: the per-year views,
// the fourteen periods, and the current year when it is the first one.

#include "foundation/call_sql.h"

#include <QDate>
#include <QList>
#include <QString>

namespace tav {

// One period of a year in kidoszak: 0 opening, 1-12 months, 13 closing
// (1 January to 31 May of the next year).
struct YearPeriod {
    int ho;
    QDate tol;
    QDate ig;
};
QList<YearPeriod> yearPeriods(int year);

// Why `ev` cannot be saved as a new year: "" when it can. Reads the years
// present through the gateway; a failed read refuses too.
QString newYearRefusal(const SqlCaller &caller, const QString &ev);

// Sets up the saved year `yearId` / `ev` (four digits): its views (an
// existing one is reported and the next follows), its periods, and, when it
// is the only year, makes it the current one. False when `ev` is not a year.
bool setUpYear(const SqlCaller &caller, qint64 yearId, const QString &ev);

}  // namespace tav
