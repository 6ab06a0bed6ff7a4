#pragma once
// The reference side's statements: run on the benchmark's SQLite database,
// an error printed rather than ignored.

#include <sqlite3.h>

#include <cstdio>

namespace tav::bench {

inline void sqliteExec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", error ? error : "?");
        sqlite3_free(error);
    }
}

}  // namespace tav::bench
