// A header click on the name column of a 100 000-row list grid: the Hungarian
// tag made and the first page's cell texts read through the grid's model,
// against SQLite with the same collator doing CREATE INDEX and reading the
// first 40 rows in that order.

#include "foundation/grid_column_model.h"
#include "platform/rows/result_set_model.h"

#include "bench_names.h"
#include "bench_ratio.h"

#include <benchmark/benchmark.h>

using namespace tav;

namespace {

constexpr int kPage = 40;

void ourHeaderClick(benchmark::State &state)
{
    auto set = bench::namesSet();
    ResultSetModel rows(set);
    grid_column_model grid(&rows);
    const auto tag = IndexTagDefinition::on(QStringLiteral("name"), fieldKey(QStringLiteral("name")));
    std::int64_t length = 0;
    for (auto _ : state) {
        set->index(tag);
        rows.refresh();
        for (int row = 0; row < kPage; ++row)
            for (int column = 0; column < 2; ++column)
                length += grid.index(row, column).data().toString().size();
        state.PauseTiming();
        set->deleteTag(QStringLiteral("name"));
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(length);
}

void sqliteIndexAndFirstPage(benchmark::State &state)
{
    bench::SqliteNames reference;
    sqlite3 *db = reference.db();
    std::int64_t length = 0;
    for (auto _ : state) {
        bench::sqliteExec(db, "CREATE INDEX names_name ON names(name)");
        sqlite3_stmt *page = nullptr;
        sqlite3_prepare_v2(db, "SELECT id, name FROM names ORDER BY name LIMIT 40", -1, &page, nullptr);
        while (sqlite3_step(page) == SQLITE_ROW)
            length += QString::number(sqlite3_column_int(page, 0)).size() +
                      QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(page, 1))).size();
        sqlite3_finalize(page);
        state.PauseTiming();
        bench::sqliteExec(db, "DROP INDEX names_name");
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(length);
}

BENCHMARK(ourHeaderClick)->Unit(benchmark::kMillisecond);
BENCHMARK(sqliteIndexAndFirstPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    return tav::bench::runWithRatio(argc, argv, "grid_sort_100k", "ourHeaderClick", "sqliteIndexAndFirstPage");
}
