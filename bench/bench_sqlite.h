#pragma once
// The reference side's statements: run on the benchmark's SQLite database,
// an error printed rather than ignored.

#include <sqlite3.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace tav::bench {

inline void sqliteExec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", error ? error : "?");
        sqlite3_free(error);
    }
}

// An SQLite file in a folder of its own, reached through the SQLite ODBC
// driver as the data source "bench" (odbc.ini written there, ODBCINI set).
struct BenchDatabase {
    QTemporaryDir dir;
    QString file;
    BenchDatabase()
    {
        file = dir.filePath(QStringLiteral("bench.db"));
        QFile ini(dir.filePath(QStringLiteral("odbc.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            std::abort();
        ini.write(QStringLiteral("[bench]\nDriver=SQLite3\nDatabase=%1\n").arg(file).toUtf8());
        ini.close();
        qputenv("ODBCINI", ini.fileName().toLocal8Bit());
    }
};

}  // namespace tav::bench
