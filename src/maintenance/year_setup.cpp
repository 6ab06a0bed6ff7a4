/*
 * Checks the label of a new booking year and prepares the database for it. newYearRefusal only
 * reads and answers with a message, while setUpYear writes: first the year's views, then the
 * current-year variables if this is the only year, then its period rows from yearPeriods. Both
 * trim the label and require four digits. The year's own row and id must exist before setUpYear is
 * called.
 */
#include "maintenance/year_setup.h"

#include "db/schema_ddl.h"
#include "foundation/sql_connection.h"
#include "foundation/utility.h"
#include "platform/rows/result_set.h"
#include "platform/state/public_variables.h"
#include "platform/ui/ui_host.h"

#include <QRegularExpression>

namespace tav {

namespace {

bool isFourDigits(const QString &ev)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{4}$"));
    return digits.match(ev).hasMatch();
}

// The first column of every row `sql` gives, trimmed; nullopt when it failed.
std::optional<QStringList> columnTexts(const SqlCaller &caller, const QString &sql)
{
    const QString alias = QStringLiteral("evek_ev");
    // A failed read stays distinct from an empty table: newYearRefusal turns nullopt into a
    // refusal, but an empty list lets the first year through.
    if (!call_sql(caller, sql, alias))
        return std::nullopt;
    QStringList texts;
    std::shared_ptr<ResultSet> rows = caller.dataScope().set(alias);
    for (bool more = rows->goTop(); more && !rows->eof(); more = rows->skip())
        texts << rows->value(0).toDisplayString().trimmed();
    caller.dataScope().close(alias);
    return texts;
}

}  // namespace

QList<YearPeriod> yearPeriods(int year)
{
    // Period 0 is the single day 1 January, which period 1 covers as well, so a date alone does
    // not identify one period.
    QList<YearPeriod> periods{{0, QDate(year, 1, 1), QDate(year, 1, 1)}};
    for (int ho = 1; ho <= 12; ++ho) {
        const QDate first(year, ho, 1);
        // The month's end is found by going to the next month's first day and one day back, which
        // handles leap years: for February 2024, 1 March less a day gives 29 February.
        periods << YearPeriod{ho, first, first.addMonths(1).addDays(-1)};
    }
    // Period 13 lies in the following year; for 2024 it runs from 1 January to 31 May 2025.
    periods << YearPeriod{13, QDate(year + 1, 1, 1), QDate(year + 1, 5, 31)};
    return periods;
}

QString newYearRefusal(const SqlCaller &caller, const QString &ev)
{
    const QString year = ev.trimmed();
    if (!isFourDigits(year))
        return QStringLiteral("Az év négy számjegyből álljon!");
    const std::optional<QStringList> present = columnTexts(caller, QStringLiteral("select ev from evek"));
    if (!present)
        return QStringLiteral("Az évek nem olvashatók, az új év nem menthető!");
    if (present->contains(year))
        return QStringLiteral("Ez az év már szerepel!");
    // An empty string means the year may be saved.
    return {};
}

bool setUpYear(const SqlCaller &caller, qint64 yearId, const QString &ev)
{
    const QString year = ev.trimmed();
    const db::Connection *connection = currentConnection();
    if (!isFourDigits(year)) {
        messagebox2(QStringLiteral("Az év négy számjegyből álljon!"), msgbox::IconStop);
        return false;
    }
    if (!connection) {
        messagebox2(QStringLiteral("Nincs kapcsolat az adatbázissal, az év nem állítható be!"), msgbox::IconStop);
        return false;
    }
    const db::SchemaDdl &ddl = db::schemaDdl(*connection);
    QStringList made;
    for (const char *table : {"naplofej", "sztukor", "jogcim", "esztukor", "asztukor", "afa65"}) {
        uiHost().notice(QLatin1String(table), 0, NoticeMode::NoWait);
        QString name, statement;
        // A table whose statement cannot be built is reported and left out of `made`; the loop
        // goes on with the next one.
        if (const db::Status st = ddl.yearTableView(QLatin1String(table), year, yearId, name, statement); !st) {
            messagebox2(st.error().summary(), msgbox::IconStop);
            continue;
        }
        call_sql(caller, statement);
        made << name;
    }
    // The update makes these for every year; a new year needs them now.
    QStringList names, statements;
    if (const db::Status st = ddl.yearViews(year, yearId, names, statements); !st)
        messagebox2(st.error().summary(), msgbox::IconStop);
    // names and statements run in parallel by index. Views the first loop already handled are
    // skipped, so their statements are not run twice.
    for (int i = 0; i < names.size(); ++i)
        if (!made.contains(names[i]))
            call_sql(caller, statements[i]);
    uiHost().clearNotice();

    // The count includes the new year's own row, so a size of 1 means no other year exists and
    // this one becomes the current year.
    if (const std::optional<QStringList> years = columnTexts(caller, QStringLiteral("select ev from evek"));
        years && years->size() == 1) {
        publicVariables().cegevm = int(yearId);
        publicVariables().cegevmc = year;
    }
    for (const YearPeriod &p : yearPeriods(year.toInt())) {
        // Each of the fourteen periods is stored as open, tied to the year by its id and not by
        // its label.
        const db::MapResolver row{{QStringLiteral("konyvev"), Value::number(std::int64_t(yearId))},
                                  {QStringLiteral("ho"), Value::number(std::int64_t(p.ho))},
                                  {QStringLiteral("tol"), Value::date(Date(p.tol))},
                                  {QStringLiteral("ig"), Value::date(Date(p.ig))}};
        call_sql(SqlCaller{caller.scope, &row},
                 QStringLiteral("insert into kidoszak (konyvEv, ho, tol, ig, zart) values (?konyvev, ?ho, ?tol, ?ig, 'N')"));
    }
    return true;
}

}  // namespace tav
