// Building a Hungarian-collated index tag over 100 000 rows and seeking 10 000
// keys in it, against SQLite doing CREATE INDEX with a Hungarian collation
// (ICU, the same collator) and 10 000 indexed lookups.

#include "platform/rows/result_set.h"

#include "bench_ratio.h"
#include "bench_names.h"
#include "bench_sqlite.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unicode/ucol.h>

#include <QString>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace tav;

namespace {

using bench::Data;
using bench::kRows;
using bench::kSeeks;

const Data &data()
{
    return bench::hungarianNames();
}

// The keys are made before the loop, so converting names to values is not timed. Each iteration
// then indexes the set and seeks every key.
void ourTagAndSeeks(benchmark::State &state)
{
    const Data &d = data();
    auto set = bench::namesSet();
    std::vector<Value> keys;
    for (int row : d.sought)
        keys.push_back(Value::character(d.names[std::size_t(row)]));
    const auto tag = IndexTagDefinition::on(QStringLiteral("name"), fieldKey(QStringLiteral("name")));

    std::int64_t found = 0;
    for (auto _ : state) {
        if (!set->index(tag))
            state.SkipWithError("index failed");
        // Adding up the record numbers gives the seeks a result that DoNotOptimize can hold on to,
        // so they cannot be dropped as unused work.
        for (const Value &key : keys)
            found += set->seek(key, SeekMatch::Exact, false) ? set->recno() : 0;
    }
    benchmark::DoNotOptimize(found);
}

void sqliteIndexAndLookups(benchmark::State &state)
{
    const Data &d = data();
    bench::SqliteNames reference;
    sqlite3 *db = reference.db();
    const std::vector<std::string> &names = reference.names;

    std::int64_t found = 0;
    for (auto _ : state) {
        // Creating the index is timed, as set->index() is on the other side.
        bench::sqliteExec(db, "CREATE INDEX names_name ON names(name)");
        sqlite3_stmt *lookup = nullptr;
        sqlite3_prepare_v2(db, "SELECT id FROM names WHERE name = ? LIMIT 1", -1, &lookup, nullptr);
        for (int row : d.sought) {
            const std::string &key = names[std::size_t(row)];
            // SQLITE_STATIC saves a copy and is allowed because the key refers to a string inside
            // reference.names, which outlives the statement.
            sqlite3_bind_text(lookup, 1, key.c_str(), int(key.size()), SQLITE_STATIC);
            if (sqlite3_step(lookup) == SQLITE_ROW)
                found += sqlite3_column_int(lookup, 0);
            // A statement that has been stepped must be reset before its parameter can be bound
            // again; otherwise the next bind is refused.
            sqlite3_reset(lookup);
        }
        sqlite3_finalize(lookup);
        // The index has to go before the next iteration, or CREATE INDEX would fail on the
        // existing name. Dropping it has no counterpart on the other side, so the clock is stopped
        // meanwhile.
        state.PauseTiming();
        bench::sqliteExec(db, "DROP INDEX names_name");
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(found);
}

BENCHMARK(ourTagAndSeeks)->Unit(benchmark::kMillisecond);
BENCHMARK(sqliteIndexAndLookups)->Unit(benchmark::kMillisecond);

}  // namespace

// The two names are those of the functions registered above; rename them together.
int main(int argc, char **argv)
{
    return tav::bench::runWithRatio(argc, argv, "tag_build_and_seek", "ourTagAndSeeks", "sqliteIndexAndLookups");
}
