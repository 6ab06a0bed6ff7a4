// The list filter of a data-entry form, evaluated by the expression language
// as the filter of a 1 000 000-row result set, against SQLite evaluating the same condition as a WHERE
// over the same rows in memory. Prints `ratio expr_filter VALUE` (ours / SQLite).

#include "platform/expr/expr_result_set.h"
#include "platform/rows/result_set.h"
#include "platform/rows/row_store.h"

#include "bench_ratio.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 1'000'000;
// `=` has to match on the beginning of the name here, as LIKE 'KOV%' does in kWhere; otherwise the
// two counts differ. Any change to one condition belongs in the other as well.
const char *const kFilter = "UPPER(nev) = 'KOV' AND osszeg > 1000 AND BETWEEN(datum, {2026.01.01}, {2026.06.30})";
const char *const kWhere =
    "SELECT count(*) FROM t WHERE upper(nev) LIKE 'KOV%' AND osszeg > 1000 AND datum BETWEEN '2026-01-01' AND '2026-06-30'";

// The same rows for both sides: names (a fifth of them Kov...), amounts with
// two decimals, dates over two years.
const std::shared_ptr<tav::RowStore> &rows()
{
    // Built on the first call and shared from then on, so neither side can see different rows.
    static const std::shared_ptr<tav::RowStore> store = [] {
        const char *names[] = {"Kovács Anna", "kovalik Béla", "Nagy Péter", "Szabó Éva", "Tóth Ádám",
                               "Kiss Gábor", "Horváth Ilona", "Varga Ödön", "Molnár Zsuzsa", "Kovács István"};
        auto out = std::make_shared<tav::RowStore>(tav::FieldList{
            {"nev", tav::Type::Character, 30}, {"osszeg", tav::Type::Numeric, 12, 2}, {"datum", tav::Type::Date, 8}});
        std::uint32_t seed = 12345;
        const tav::Date first = tav::Date::fromYmd(2025, 1, 1);
        for (int i = 0; i < kRows; ++i) {
            // One draw per row, wrapping at 32 bits, supplies all three columns through different
            // shifts. Amounts run from 0.00 to 4999.99 and dates from 2025.01.01 to 2026.12.31,
            // day offsets 0 to 729. The filter's half year is offsets 365 to 545, about a quarter
            // of them.
            seed = seed * 1103515245u + 12345u;
            out->appendLoaded({tav::Value::character(QString::fromUtf8(names[(seed >> 8) % 10]).leftJustified(30)),
                               tav::Value::number(tav::Decimal::fromUnits((seed >> 4) % 500000, 2)),
                               tav::Value::date(tav::Date::fromJulianDay(first.julianDay() + (seed >> 12) % 730))});
        }
        return out;
    }();
    return store;
}

// SqliteFilter's count, or -1 until it has run.
std::int64_t expected = -1;

void ExprFilter(benchmark::State &state)
{
    // Compiled once, outside the loop, so only the evaluation over the rows is measured.
    const tav::Expression filter = tav::Expression::compile(kFilter);
    if (!filter.isValid()) {
        state.SkipWithError(filter.error().message().toStdString().c_str());
        return;
    }
    tav::ResultSet set("partner", rows());
    set.setFilter(tav::exprFilter(filter));
    std::int64_t hits = 0;
    for (auto _ : state) {
        hits = std::int64_t(set.visibleRecnos().size());
        benchmark::DoNotOptimize(hits);
    }
    // A speed ratio means something only if both found the same number of rows. The check is
    // skipped when SqliteFilter has not run before.
    if (expected >= 0 && hits != expected)
        state.SkipWithError("a szűrő más sorokat talált, mint az SQLite");
    state.counters["hits"] = double(hits);
}

// The caller owns the connection and closes it.
sqlite3 *loadSqlite()
{
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE t(nev TEXT, osszeg NUMERIC, datum TEXT); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?, ?, ?)", -1, &insert, nullptr);
    const tav::RowStore &r = *rows();
    for (int i = 0; i < kRows; ++i) {
        const QByteArray nev = r.value(i, 0).text().toUtf8();
        sqlite3_bind_text(insert, 1, nev.constData(), int(nev.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 2, r.value(i, 1).toDouble());
        // Year, month and day in this order make text comparison chronological, which the BETWEEN
        // of kWhere relies on.
        const QByteArray datum = r.value(i, 2).toDate().toQDate().toString(u"yyyy-MM-dd").toUtf8();
        sqlite3_bind_text(insert, 3, datum.constData(), int(datum.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return db;
}

void SqliteFilter(benchmark::State &state)
{
    sqlite3 *db = loadSqlite();
    sqlite3_stmt *query = nullptr;
    sqlite3_prepare_v2(db, kWhere, -1, &query, nullptr);
    std::int64_t hits = 0;
    for (auto _ : state) {
        // count(*) returns a single row, so one step does the whole scan; the reset lets the next
        // iteration run it again.
        sqlite3_step(query);
        hits = sqlite3_column_int64(query, 0);
        sqlite3_reset(query);
        benchmark::DoNotOptimize(hits);
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    expected = hits;
    state.counters["hits"] = double(hits);
}


}  // namespace

// Registered first so that `expected` is set before ExprFilter compares its own count with it.
BENCHMARK(SqliteFilter)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ExprFilter)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char **argv)
{
    // The names must stay equal to those of the two registered functions; ours comes first, as the
    // numerator of the ratio.
    return tav::bench::runWithRatio(argc, argv, "expr_filter", "ExprFilter", "SqliteFilter");
}
