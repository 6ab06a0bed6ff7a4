#pragma once
// A database of its own for each test: an SQLite file in its own folder,
// reached through the real SQLite ODBC driver by a data-source name.
//
// unixODBC reads the file named by ODBCINI once per process and keeps it, so
// the process gets one odbc.ini, written before the first connection, that
// names a data source per slot; each test takes the next free slot.

#include "db/connection.h"

#include <QString>

namespace tav::db::test {

class TestDatabase {
public:
    TestDatabase();
    //! The data-source name of this test's database.
    const QString &dataSource() const { return dataSource_; }
    //! Folder of its own and the database file in it.
    const QString &folder() const { return folder_; }
    const QString &file() const { return file_; }
    //! Runs SQL straight through the sqlite3 C API (set-up, checks).
    void sqlite(const QString &sql) const;
    //! A connection by name; fails the test when it cannot be made.
    Connection connect() const;

private:
    QString dataSource_;
    QString folder_;
    QString file_;
};

//! The process-wide test folder that holds odbc.ini.
QString testRoot();

}  // namespace tav::db::test
