// Building a Hungarian-collated index tag over 100 000 rows and seeking 10 000
// keys in it, against SQLite doing CREATE INDEX with a Hungarian collation
// (ICU, the same collator) and 10 000 indexed lookups.

#include "platform/rows/result_set.h"

#include "bench_ratio.h"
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

constexpr int kRows = 100000;
constexpr int kSeeks = 10000;

struct Data {
    std::vector<QString> names;
    std::vector<int> sought;  // row indexes whose names are looked up
};

// Deterministic Hungarian-looking names, double letters included.
const Data &data()
{
    static const Data d = [] {
        static const char *const parts[] = {"cs", "sz", "gy", "ny", "zs", "ty", "ly", "dz", "dzs", "k",  "b",  "m",
                                            "r",  "t",  "l",  "n",  "v",  "p",  "c",  "s",  "z",   "g",  "d",  "h",
                                            "a",  "á",  "e",  "é",  "i",  "í",  "o",  "ó",  "ö",   "ő",  "u",  "ü"};
        constexpr int kParts = int(sizeof parts / sizeof parts[0]);
        Data out;
        std::uint64_t state = 88172645463325252ull;
        auto next = [&state] {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            return state;
        };
        out.names.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            QString name;
            const int length = 4 + int(next() % 8);
            for (int p = 0; p < length; ++p)
                name += QString::fromUtf8(parts[next() % kParts]);
            name[0] = name[0].toUpper();
            name += QStringLiteral(" %1").arg(i % 977);
            out.names.push_back(name);
        }
        for (int i = 0; i < kSeeks; ++i)
            out.sought.push_back(int(next() % kRows));
        return out;
    }();
    return d;
}

void ourTagAndSeeks(benchmark::State &state)
{
    const Data &d = data();
    auto set = ResultSet::create(QStringLiteral("names"), {Field{QStringLiteral("id"), Type::Integer, 4, 0, false, false},
                                                           Field{QStringLiteral("name"), Type::Character, 40, 0, false, false}});
    for (int i = 0; i < kRows; ++i)
        set->store()->appendLoaded({Value::integer(i + 1), Value::character(d.names[std::size_t(i)].leftJustified(40))});
    std::vector<Value> keys;
    for (int row : d.sought)
        keys.push_back(Value::character(d.names[std::size_t(row)]));
    const auto tag = IndexTagDefinition::on(QStringLiteral("name"), fieldKey(QStringLiteral("name")));

    std::int64_t found = 0;
    for (auto _ : state) {
        if (!set->index(tag))
            state.SkipWithError("index failed");
        for (const Value &key : keys)
            found += set->seek(key, SeekMatch::Exact, false) ? set->recno() : 0;
    }
    benchmark::DoNotOptimize(found);
}

int hungarianCompare(void *collator, int la, const void *a, int lb, const void *b)
{
    UErrorCode status = U_ZERO_ERROR;
    return int(ucol_strcollUTF8(static_cast<UCollator *>(collator), static_cast<const char *>(a), la,
                                static_cast<const char *>(b), lb, &status));
}

void sqliteIndexAndLookups(benchmark::State &state)
{
    const Data &d = data();
    UErrorCode status = U_ZERO_ERROR;
    UCollator *collator = ucol_open("hu_HU", &status);
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_create_collation(db, "hu", SQLITE_UTF8, collator, hungarianCompare);
    bench::sqliteExec(db, "CREATE TABLE names (id INTEGER, name TEXT COLLATE hu)");
    bench::sqliteExec(db, "BEGIN");
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO names VALUES (?, ?)", -1, &insert, nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < kRows; ++i) {
        names.push_back(d.names[std::size_t(i)].toStdString());
        sqlite3_bind_int(insert, 1, i + 1);
        sqlite3_bind_text(insert, 2, names.back().c_str(), int(names.back().size()), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    bench::sqliteExec(db, "COMMIT");

    std::int64_t found = 0;
    for (auto _ : state) {
        bench::sqliteExec(db, "CREATE INDEX names_name ON names(name)");
        sqlite3_stmt *lookup = nullptr;
        sqlite3_prepare_v2(db, "SELECT id FROM names WHERE name = ? LIMIT 1", -1, &lookup, nullptr);
        for (int row : d.sought) {
            const std::string &key = names[std::size_t(row)];
            sqlite3_bind_text(lookup, 1, key.c_str(), int(key.size()), SQLITE_STATIC);
            if (sqlite3_step(lookup) == SQLITE_ROW)
                found += sqlite3_column_int(lookup, 0);
            sqlite3_reset(lookup);
        }
        sqlite3_finalize(lookup);
        state.PauseTiming();
        bench::sqliteExec(db, "DROP INDEX names_name");
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(found);
    sqlite3_close(db);
    ucol_close(collator);
}

BENCHMARK(ourTagAndSeeks)->Unit(benchmark::kMillisecond);
BENCHMARK(sqliteIndexAndLookups)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    return tav::bench::runWithRatio(argc, argv, "tag_build_and_seek", "ourTagAndSeeks", "sqliteIndexAndLookups");
}
