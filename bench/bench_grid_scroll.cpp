// 2 500 page-downs through a 100 000-row list grid sorted by name, the
// visible cells' texts read through the grid's model, against SQLite keyset
// pages over an index with the same collator (where name > ? order by name
// limit 40).

#include "foundation/grid_column_model.h"
#include "platform/rows/result_set_model.h"

#include "bench_names.h"
#include "bench_ratio.h"

#include <benchmark/benchmark.h>

using namespace tav;

namespace {

// 40 rows times 2500 pages is 100 000, so one pass visits each row of the set once: page 0 reads
// rows 0 to 39, page 2499 rows 99 960 to 99 999. The SQLite select repeats the 40 as its limit.
constexpr int kPage = 40;
constexpr int kPageDowns = 2500;

void ourPageDowns(benchmark::State &state)
{
    auto set = bench::namesSet();
    // The tag is made before the loop, as createIndex is on the SQLite side, so sorting stays out
    // of both times.
    set->index(IndexTagDefinition::on(QStringLiteral("name"), fieldKey(QStringLiteral("name"))));
    ResultSetModel rows(set);
    grid_column_model grid(&rows);
    std::int64_t length = 0;
    for (auto _ : state)
        for (int page = 0; page < kPageDowns; ++page)
            for (int row = page * kPage; row < (page + 1) * kPage; ++row)
                for (int column = 0; column < 2; ++column)
                    length += grid.index(row, column).data().toString().size();
    benchmark::DoNotOptimize(length);
}

void sqliteKeysetPages(benchmark::State &state)
{
    bench::SqliteNames reference;
    sqlite3 *db = reference.db();
    reference.createIndex();
    std::int64_t length = 0;
    for (auto _ : state) {
        sqlite3_stmt *page = nullptr;
        sqlite3_prepare_v2(db, "SELECT id, name FROM names WHERE name > ? ORDER BY name LIMIT 40", -1, &page, nullptr);
        std::string last;
        for (int p = 0; p < kPageDowns; ++p) {
            // Bound as a copy, because last is overwritten below while the statement is still
            // stepping through the page.
            sqlite3_bind_text(page, 1, last.c_str(), int(last.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(page) == SQLITE_ROW) {
                const char *name = reinterpret_cast<const char *>(sqlite3_column_text(page, 1));
                length += QString::number(sqlite3_column_int(page, 0)).size() + QString::fromUtf8(name).size();
                // The text from SQLite is valid until the next step, so it is copied. After the
                // page's final row it is the key the next page starts after.
                last = name;
            }
            sqlite3_reset(page);
        }
        sqlite3_finalize(page);
    }
    benchmark::DoNotOptimize(length);
}

BENCHMARK(ourPageDowns)->Unit(benchmark::kMillisecond);
BENCHMARK(sqliteKeysetPages)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    return tav::bench::runWithRatio(argc, argv, "grid_scroll_100k", "ourPageDowns", "sqliteKeysetPages");
}
