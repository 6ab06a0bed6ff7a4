// Reading a 100 000-row, 10-column table into a result set: through ODBC
// (the SQLite ODBC driver, block fetch) against the sqlite3 C API building
// the same values into the same row store, in the same run on the same file.

#include "db/connection.h"
#include "db/statement.h"
#include "platform/rows/row_store.h"

#include "bench_ratio.h"
#include "bench_sqlite.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kRows = 100000;
// BM_SqliteRead picks its values by position, 0 to 9, so its field list and its appends must
// follow the order of these columns.
const char *const kSelect = "select id, nev, osszeg, kelt, mikor, db, megj, arany, aktiv, dij from t";

struct Fixture : tav::bench::BenchDatabase {
    Fixture()
    {

        sqlite3 *db = nullptr;
        sqlite3_open(file.toUtf8().constData(), &db);
        const char *fill =
            "create table t (id int, nev varchar(30), osszeg decimal(12,2), kelt date, mikor datetime, db int, "
            "megj varchar(40), arany float, aktiv bit, dij money);"
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) "
            "insert into t select i, 'Név ' || i, (i % 100000) * 1.25, date('2026-01-01', '+' || (i % 365) || ' days'), "
            "datetime('2026-01-01 08:00:00', '+' || i || ' seconds'), i % 17, 'megjegyzés a(z) ' || i || '. sorhoz', "
            "i / 7.0, i % 2, (i % 1000) * 12.3456 from n;";
        // A table that was not filled would make both timings meaningless, so the process ends
        // here.
        if (sqlite3_exec(db, fill, nullptr, nullptr, nullptr) != SQLITE_OK)
            std::abort();
        sqlite3_close(db);
    }
};

Fixture &fixture()
{
    // The file is filled once, on the first call, and read by both benchmarks.
    static Fixture f;
    return f;
}

tav::Field field(const char *name, tav::Type type, int width, int decimals = 0)
{
    tav::Field f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.width = width;
    f.decimals = decimals;
    f.nullable = true;
    return f;
}

// Cuts or pads to the field's width in characters, after decoding. 'Név 1' is 6 bytes but 5
// characters, so a width of 30 adds 25 spaces; counting bytes would leave it one short.
QString padded(const unsigned char *text, int bytes, int width)
{
    QString s = QString::fromUtf8(reinterpret_cast<const char *>(text), bytes).left(width);
    return s.leftJustified(width, QLatin1Char(' '));
}

// Reads exactly n ASCII digits without checking them: "2026" goes 2, 20, 202, 2026. The caller
// must point it at digits, past the separators.
int digits(const unsigned char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + (p[i] - '0');
    return v;
}

// 'YYYY-MM-DD' and 'YYYY-MM-DD HH:MM:SS', as the table stores them.
tav::Date dateOf(const unsigned char *p)
{
    // Year at 0, month at 5, day at 8; the dashes at 4 and 7 are skipped.
    return tav::Date::fromYmd(digits(p, 4), digits(p + 5, 2), digits(p + 8, 2));
}

tav::DateTime dateTimeOf(const unsigned char *p)
{
    // Milliseconds since midnight. Row 1 is stored as 08:00:01, which gives (8 * 60 + 0) * 60 + 1
    // = 28 801 seconds, or 28 801 000. The highest value, for 23:59:59, is 86 399 000 and fits an
    // int.
    const int ms = ((digits(p + 11, 2) * 60 + digits(p + 14, 2)) * 60 + digits(p + 17, 2)) * 1000;
    return tav::DateTime::fromParts(dateOf(p), ms);
}

void BM_OdbcRead(benchmark::State &state)
{
    fixture();
    // Connected once before the loop, so a pass times the select and the building of its result
    // set, but not the connecting. The other benchmark opens its database outside the loop too.
    tav::db::Connection c;
    if (!c.open(QStringLiteral("bench")).ok()) {
        state.SkipWithError("no connection");
        return;
    }
    for (auto _ : state) {
        tav::db::StatementResults r;
        // The order of the tests matters: sets[0] may be touched only after the call succeeded and
        // gave exactly one set.
        if (!tav::db::execute(c, QString::fromLatin1(kSelect), tav::db::NoParameters(), r).ok()
            || r.sets.size() != 1 || r.sets[0]->recCount() != kRows) {
            state.SkipWithError("read failed");
            return;
        }
        benchmark::DoNotOptimize(r);
    }
}

// The same rows with the C API: the values and field types the ODBC path makes.
void BM_SqliteRead(benchmark::State &state)
{
    fixture();
    sqlite3 *db = nullptr;
    sqlite3_open(fixture().file.toUtf8().constData(), &db);
    // Written out by hand, because the C API gives no such types. SQLite stores kelt and mikor as
    // text and aktiv as a number; the conversions below turn them into the date, date-time and
    // logical values declared here.
    const tav::FieldList fields = {
        field("id", tav::Type::Integer, 4),        field("nev", tav::Type::Character, 30),
        field("osszeg", tav::Type::Numeric, 12, 2), field("kelt", tav::Type::Date, 8),
        field("mikor", tav::Type::DateTime, 8),    field("db", tav::Type::Integer, 4),
        field("megj", tav::Type::Character, 40),   field("arany", tav::Type::Float, 20, 6),
        field("aktiv", tav::Type::Logical, 1),     field("dij", tav::Type::Currency, 8)};
    for (auto _ : state) {
        auto store = std::make_shared<tav::RowStore>(fields);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            tav::Row row;
            row.reserve(10);
            row.append(tav::Value::integer(sqlite3_column_int64(st, 0)));
            row.append(tav::Value::character(padded(sqlite3_column_text(st, 1), sqlite3_column_bytes(st, 1), 30)));
            // Going through text keeps the decimal digits as SQLite prints them, and withScale
            // then fixes two decimals: 2.5 in row 2 becomes 2.50. The result of parse is used
            // unchecked, which relies on the fixture giving each row a number here.
            row.append(tav::Value::number(
                tav::Decimal::parse(QString::fromLatin1(reinterpret_cast<const char *>(sqlite3_column_text(st, 2))))
                    ->withScale(2)));
            row.append(tav::Value::date(dateOf(sqlite3_column_text(st, 3))));
            row.append(tav::Value::dateTime(dateTimeOf(sqlite3_column_text(st, 4))));
            row.append(tav::Value::integer(sqlite3_column_int64(st, 5)));
            row.append(tav::Value::character(padded(sqlite3_column_text(st, 6), sqlite3_column_bytes(st, 6), 40)));
            row.append(tav::Value::floating(sqlite3_column_double(st, 7)));
            row.append(tav::Value::logical(sqlite3_column_int64(st, 8) != 0));
            // Currency is parsed the same way but keeps its scale as parsed; row 1 holds 12.3456.
            // This too relies on the column never being null.
            row.append(tav::Value::currency(
                *tav::Decimal::parse(QString::fromLatin1(reinterpret_cast<const char *>(sqlite3_column_text(st, 9))))));
            store->appendLoaded(std::move(row));
        }
        sqlite3_finalize(st);
        // An error also ends the step loop, so a short read shows up as a wrong count. The
        // statement was finalized just before, and the break still reaches the closing of the
        // database.
        if (store->rowCount() != kRows) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(store);
    }
    sqlite3_close(db);
}

// Each benchmark runs for at least two seconds, so that a few slow passes over 100 000 rows weigh
// less in the ratio.
BENCHMARK(BM_OdbcRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SqliteRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);


}  // namespace

int main(int argc, char **argv)
{
    // The two names must be those of the registered functions, ours first and the C API reference
    // second.
    return tav::bench::runWithRatio(argc, argv, "odbc_read", "BM_OdbcRead", "BM_SqliteRead");
}
