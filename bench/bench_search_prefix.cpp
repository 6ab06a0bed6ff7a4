// 10 000 prefixes typed into the search-and-pick list over 100 000 names
// sorted by the Hungarian tag (misses and their retries included), against
// SQLite's "where name >= ? order by name limit 1" over an index with the
// same collator.

#include "entry/incremental_search.h"

#include "bench_names.h"
#include "bench_ratio.h"

#include <benchmark/benchmark.h>

using namespace tav;

namespace {

// Beginnings of names; every fourth has a letter added that seldom follows,
// so that it misses and goes through the retries.
const std::vector<QString> &typed()
{
    static const std::vector<QString> texts = [] {
        const bench::Data &d = bench::hungarianNames();
        std::vector<QString> out;
        for (std::size_t i = 0; i < d.sought.size(); ++i) {
            QString text = d.names[std::size_t(d.sought[i])].left(3 + int(i % 5));
            if (i % 4 == 0)
                text += u'c';
            out.push_back(text);
        }
        return out;
    }();
    return texts;
}

void ourTypedPrefixes(benchmark::State &state)
{
    auto set = bench::namesSet();
    set->index(IndexTagDefinition::on(QStringLiteral("name"), fieldKey(QStringLiteral("name"))));
    std::int64_t found = 0;
    for (auto _ : state)
        for (const QString &text : typed())
            found += seekTyped(*set, text) ? set->recno() : 0;
    benchmark::DoNotOptimize(found);
}

void sqliteFirstAtOrAfter(benchmark::State &state)
{
    bench::SqliteNames reference;
    sqlite3 *db = reference.db();
    reference.createIndex();
    const std::vector<std::string> texts = bench::utf8(typed());
    std::int64_t found = 0;
    for (auto _ : state) {
        sqlite3_stmt *first = nullptr;
        sqlite3_prepare_v2(db, "SELECT id, name FROM names WHERE name >= ? ORDER BY name LIMIT 1", -1, &first, nullptr);
        for (const std::string &text : texts) {
            sqlite3_bind_text(first, 1, text.c_str(), int(text.size()), SQLITE_STATIC);
            if (sqlite3_step(first) == SQLITE_ROW &&
                std::string(reinterpret_cast<const char *>(sqlite3_column_text(first, 1))).rfind(text, 0) == 0)
                found += sqlite3_column_int(first, 0);
            sqlite3_reset(first);
        }
        sqlite3_finalize(first);
    }
    benchmark::DoNotOptimize(found);
}

BENCHMARK(ourTypedPrefixes)->Unit(benchmark::kMillisecond);
BENCHMARK(sqliteFirstAtOrAfter)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    return tav::bench::runWithRatio(argc, argv, "search_prefix_100k", "ourTypedPrefixes", "sqliteFirstAtOrAfter");
}
