// The cross table of 200 000 rows (2 000 partners × 24 months, an amount)
// into q1 with its row totals, against SQLite computing the same table in the
// same run: grouped by partner, one sum(case ...) per month and their total.

#include "platform/rows/data_scope.h"
#include "platform/rows/result_set.h"
#include "query/tablazat.h"

#include "bench_ratio.h"
#include "bench_sqlite.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QString>
#include <string>
#include <vector>

using namespace tav;

namespace {

constexpr int kPartners = 2000;
constexpr int kMonths = 24;
// 192 000 + 8 000 = 200 000. Only 48 000 partner and month pairs exist, so a pair gets about four
// rows on average and both sides have to add amounts up, not just rearrange them.
constexpr int kRows = kPartners * kMonths * 4 + kPartners * kMonths / 6;  // ~200 000, some pairs repeated

struct Sale {
    QString partner;
    QString month;
    // Whole cents keep the amount exact until each side converts it: 12345 is 123.45.
    std::int64_t cents;
};

// The rows are made once, on the first call, and both benchmarks read the same vector. The fixed
// starting state makes them the same in every run.
const std::vector<Sale> &sales()
{
    static const std::vector<Sale> rows = [] {
        std::vector<Sale> out;
        out.reserve(kRows);
        std::uint64_t state = 88172645463325252ull;
        auto next = [&state] {
            // A xorshift generator: its state must not start at zero, as it would then stay zero.
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            return state;
        };
        for (int i = 0; i < kRows; ++i) {
            const int partner = int(next() % kPartners);
            const int month = int(next() % kMonths);
            // Month 13 becomes 2025 + 1 and 13 % 12 + 1, that is "2026.02", and partner 7 becomes
            // "Partner 0007". The zero padding makes text order agree with number order.
            out.push_back({QStringLiteral("Partner %1").arg(partner, 4, 10, QLatin1Char('0')),
                           QStringLiteral("%1.%2").arg(2025 + month / 12).arg(month % 12 + 1, 2, 10, QLatin1Char('0')),
                           std::int64_t(next() % 10000000)});
        }
        return out;
    }();
    return rows;
}

Field column(const char *name, Type type, int width, int decimals = 0)
{
    return Field{QString::fromLatin1(name), type, width, decimals, true};
}

void ourCrossTable(benchmark::State &state)
{
    DataScope scope;
    auto kivmezo = scope.create(QStringLiteral("kivmezo"), {column("field_name", Type::Character, 10),
                                                            column("lekfej", Type::Character, 25),
                                                            column("picturepar", Type::Character, 20),
                                                            column("field_type", Type::Character, 1),
                                                            column("pozjel", Type::Character, 1),
                                                            column("rel", Type::Character, 1)});
    // Three blank rows, as many as q1 has columns. They are added once, before the loop, and stay
    // in the scope for all iterations.
    for (int i = 0; i < 3; ++i)
        kivmezo->appendBlank();
    std::int64_t cells = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The result replaces the input under the name q1, so each iteration needs a fresh q1.
        // Filling it is kept out of the measured time.
        auto q1 = ResultSet::create(QStringLiteral("q1"), {column("partner", Type::Character, 20),
                                                           column("honap", Type::Character, 7),
                                                           column("osszeg", Type::Numeric, 12, 2)});
        for (const Sale &s : sales())
            q1->append({Value::character(s.partner), Value::character(s.month),
                        Value::number(Decimal::fromUnits(s.cents, 2))});
        scope.open(q1, QStringLiteral("q1"), false);
        state.ResumeTiming();
        if (!tablazat(scope, {1, 2, 3}))
            state.SkipWithError("cross table failed");
        cells += scope.set(QStringLiteral("q1"))->recCount();
    }
    benchmark::DoNotOptimize(cells);
}

// The table is loaded once, before the timed loop, because the queries only read it.
void sqliteCrossTable(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    bench::sqliteExec(db, "CREATE TABLE q1 (partner TEXT, honap TEXT, osszeg NUMERIC)");
    // One transaction around all the inserts spares a commit for each row.
    bench::sqliteExec(db, "BEGIN");
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO q1 VALUES (?, ?, ?)", -1, &insert, nullptr);
    for (const Sale &s : sales()) {
        const std::string partner = s.partner.toStdString();
        const std::string month = s.month.toStdString();
        // SQLITE_TRANSIENT makes SQLite copy the text. The reset below keeps the bindings, which
        // would otherwise point to strings that end with this pass of the loop.
        sqlite3_bind_text(insert, 1, partner.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, month.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 3, double(s.cents) / 100);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    bench::sqliteExec(db, "COMMIT");

    std::int64_t rows = 0;
    double total = 0;
    for (auto _ : state) {
        // The column keys are found first, as the routine finds them.
        std::vector<std::string> months;
        sqlite3_stmt *keys = nullptr;
        sqlite3_prepare_v2(db, "SELECT DISTINCT honap FROM q1 ORDER BY honap", -1, &keys, nullptr);
        while (sqlite3_step(keys) == SQLITE_ROW)
            months.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(keys, 0)));
        sqlite3_finalize(keys);
        // The statement depends on the months found, so building and preparing it is part of the
        // measured work. With 24 months it has 26 columns: the partner, a sum for each month such
        // as `honap = '2025.01'`, and the total.
        std::string sql = "SELECT partner";
        for (const std::string &m : months)
            sql += ", sum(CASE WHEN honap = '" + m + "' THEN osszeg END)";
        sql += ", sum(osszeg) FROM q1 GROUP BY partner ORDER BY partner";
        sqlite3_stmt *cross = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &cross, nullptr);
        const int columns = sqlite3_column_count(cross);
        while (sqlite3_step(cross) == SQLITE_ROW) {
            ++rows;
            // Column 0 is the partner's name. Reading the others makes SQLite deliver each sum; a
            // partner without sales in a month has NULL there, which reads as 0.
            for (int c = 1; c < columns; ++c)
                total += sqlite3_column_double(cross, c);
        }
        sqlite3_finalize(cross);
    }
    benchmark::DoNotOptimize(rows);
    benchmark::DoNotOptimize(total);
    sqlite3_close(db);
}

BENCHMARK(ourCrossTable)->Unit(benchmark::kMillisecond);
BENCHMARK(sqliteCrossTable)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    // The last two names are those of the functions registered above, so renaming a function means
    // changing its string here too.
    return tav::bench::runWithRatio(argc, argv, "crosstab", "ourCrossTable", "sqliteCrossTable");
}
