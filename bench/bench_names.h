/*
 * Makes one fixed list of names and offers it in two forms, so that both sides of a benchmark work
 * on the same data. hungarianNames builds the list once per process; namesSet copies it into a
 * result set and SqliteNames into an in-memory table, both with ids from 1 in the same order. The
 * SQLite table sorts through an ICU collator that the object owns together with the database.
 */
#pragma once
// The benchmarks' 100 000 names: deterministic, Hungarian-looking, the double
// letters included, and a sample of rows to look up.

#include "platform/rows/result_set.h"

#include "bench_sqlite.h"

#include <sqlite3.h>
#include <unicode/ucol.h>

#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tav::bench {

constexpr int kRows = 100000;
constexpr int kSeeks = 10000;

struct Data {
    std::vector<QString> names;
    std::vector<int> sought;  // row indexes whose names are looked up
};

// Deterministic Hungarian-looking names, double letters included.
inline const Data &hungarianNames()
{
    static const Data d = [] {
        static const char *const parts[] = {"cs", "sz", "gy", "ny", "zs", "ty", "ly", "dz", "dzs", "k",  "b",  "m",
                                            "r",  "t",  "l",  "n",  "v",  "p",  "c",  "s",  "z",   "g",  "d",  "h",
                                            "a",  "á",  "e",  "é",  "i",  "í",  "o",  "ó",  "ö",   "ő",  "u",  "ü"};
        constexpr int kParts = int(sizeof parts / sizeof parts[0]);
        Data out;
        // The generator only shifts and xors its state, so the start value must not be zero, or it
        // would yield zeros forever. Being fixed, it gives the same names in each run.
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
            // 4 to 11 parts. The longest possible name is 11 parts of three letters, a space and a
            // number up to 976: 33 + 1 + 3 = 37 characters, which fits the 40 of the name column
            // uncut.
            const int length = 4 + int(next() % 8);
            for (int p = 0; p < length; ++p)
                name += QString::fromUtf8(parts[next() % kParts]);
            // Raises the first letter alone, so a leading "cs" becomes "Cs".
            name[0] = name[0].toUpper();
            name += QStringLiteral(" %1").arg(i % 977);
            out.names.push_back(name);
        }
        // Drawn from the same sequence after the names, so a change in how names are made also
        // changes this sample. An index may occur more than once.
        for (int i = 0; i < kSeeks; ++i)
            out.sought.push_back(int(next() % kRows));
        return out;
    }();
    return d;
}


inline std::vector<std::string> utf8(const std::vector<QString> &texts)
{
    std::vector<std::string> out;
    for (const QString &text : texts)
        out.push_back(text.toStdString());
    return out;
}

// The names as a result set (id, name C(40)) in entry order.
inline std::shared_ptr<ResultSet> namesSet()
{
    const Data &d = hungarianNames();
    auto set = ResultSet::create(QStringLiteral("names"), {Field{QStringLiteral("id"), Type::Integer, 4, 0, false, false},
                                                           Field{QStringLiteral("name"), Type::Character, 40, 0, false, false}});
    for (int i = 0; i < kRows; ++i)
        set->store()->appendLoaded({Value::integer(i + 1), Value::character(d.names[std::size_t(i)].leftJustified(40))});
    // The rows went straight into the store, so the set is placed on its first record before it is
    // handed out.
    set->goTop();
    return set;
}

// SQLite passes texts with byte lengths, and ICU takes them as such. ICU's result of -1, 0 or 1
// has the sign SQLite expects.
inline int hungarianCompare(void *collator, int la, const void *a, int lb, const void *b)
{
    UErrorCode status = U_ZERO_ERROR;
    return int(ucol_strcollUTF8(static_cast<UCollator *>(collator), static_cast<const char *>(a), la,
                                static_cast<const char *>(b), lb, &status));
}

// The names in an SQLite table names(id, name COLLATE hu), the collation the
// same ICU Hungarian collator; no index yet.
class SqliteNames {
public:
    SqliteNames()
    {
        const Data &d = hungarianNames();
        UErrorCode status = U_ZERO_ERROR;
        collator_ = ucol_open("hu_HU", &status);
        sqlite3_open(":memory:", &db_);
        // Registered before the table is created and filled, since the column names this
        // collation. SQLite keeps the collator pointer and uses it in later comparisons.
        sqlite3_create_collation(db_, "hu", SQLITE_UTF8, collator_, hungarianCompare);
        sqliteExec(db_, "CREATE TABLE names (id INTEGER, name TEXT COLLATE hu)");
        // One transaction around the inserts; otherwise each would be committed on its own.
        sqliteExec(db_, "BEGIN");
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db_, "INSERT INTO names VALUES (?, ?)", -1, &insert, nullptr);
        for (int i = 0; i < kRows; ++i) {
            names.push_back(d.names[std::size_t(i)].toStdString());
            sqlite3_bind_int(insert, 1, i + 1);
            // Bound without a copy: the step below reads the text before the next push_back can
            // move the string.
            sqlite3_bind_text(insert, 2, names.back().c_str(), int(names.back().size()), SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqliteExec(db_, "COMMIT");
    }
    ~SqliteNames()
    {
        // The database goes first, as its collation still points to the collator.
        sqlite3_close(db_);
        ucol_close(collator_);
    }
    SqliteNames(const SqliteNames &) = delete;
    SqliteNames &operator=(const SqliteNames &) = delete;

    sqlite3 *db() const { return db_; }
    void createIndex() const { sqliteExec(db_, "CREATE INDEX names_name ON names(name)"); }
    std::vector<std::string> names;  // as inserted, row i is id i+1

private:
    UCollator *collator_ = nullptr;
    sqlite3 *db_ = nullptr;
};

}  // namespace tav::bench
