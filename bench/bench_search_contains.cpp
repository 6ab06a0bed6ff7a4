// 50 keystrokes of the contains search ("bárhol") over 100 000 names sorted by
// the Hungarian tag, the matching row ids collected in order, against
// SQLite's "where instr(name, ?) > 0 order by name" over an index with the
// same collator.

#include "entry/incremental_search.h"

#include "bench_names.h"
#include "bench_ratio.h"

#include <benchmark/benchmark.h>

using namespace tav;

namespace {

constexpr int kKeystrokes = 50;

// What the box holds after each keystroke: one to three letters from inside a name.
const std::vector<QString> &typed()
{
    static const std::vector<QString> texts = [] {
        const bench::Data &d = bench::hungarianNames();
        std::vector<QString> out;
        for (int i = 0; i < kKeystrokes; ++i)
            out.push_back(d.names[std::size_t(d.sought[std::size_t(i)])].mid(2, 1 + i % 3));
        return out;
    }();
    return texts;
}

void ourContainsFilter(benchmark::State &state)
{
    auto set = bench::namesSet();
    set->index(IndexTagDefinition::on(QStringLiteral("name"), fieldKey(QStringLiteral("name"))));
    std::int64_t ids = 0;
    for (auto _ : state)
        for (const QString &text : typed()) {
            set->setFilter(keyContains(*set, text));
            for (int recno : set->visibleRecnos())
                ids += recno;
        }
    benchmark::DoNotOptimize(ids);
}

void sqliteInstr(benchmark::State &state)
{
    bench::SqliteNames reference;
    sqlite3 *db = reference.db();
    reference.createIndex();
    const std::vector<std::string> texts = bench::utf8(typed());
    std::int64_t ids = 0;
    for (auto _ : state) {
        sqlite3_stmt *rows = nullptr;
        sqlite3_prepare_v2(db, "SELECT id FROM names WHERE instr(name, ?) > 0 ORDER BY name", -1, &rows, nullptr);
        for (const std::string &text : texts) {
            sqlite3_bind_text(rows, 1, text.c_str(), int(text.size()), SQLITE_STATIC);
            while (sqlite3_step(rows) == SQLITE_ROW)
                ids += sqlite3_column_int(rows, 0);
            sqlite3_reset(rows);
        }
        sqlite3_finalize(rows);
    }
    benchmark::DoNotOptimize(ids);
}

BENCHMARK(ourContainsFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(sqliteInstr)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    return tav::bench::runWithRatio(argc, argv, "search_contains_100k", "ourContainsFilter", "sqliteInstr");
}
