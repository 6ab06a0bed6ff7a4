#pragma once
// The statements of the database backup and of the log shrink after it, in
// T-SQL as the system sends them; the SQLite dialect rewrites the backup
// into a consistent copy of the file and the name query into the file's path.

#include <QString>

namespace tav::db {

//! One row, column `dbname`: the current database's name.
QString databaseNameQuery();
//! A full backup of `database` to the file the ?path marker gives, appended
//! as a new backup set; the name goes in quoted as an identifier and as a
//! literal, whatever it holds.
QString backupStatement(const QString &database);
//! One row, column `recovery_model_desc`, of the database named by ?dbname.
QString recoveryModelQuery();
//! One row, column `name`: the logical name of the database's log file,
//! found by its type, whole.
QString logFileQuery();
//! Shrinks the file of logical name `logicalName` (quoted as a literal).
QString shrinkFileStatement(const QString &logicalName);
//! SQLite: empties the write-ahead log (nothing outside WAL mode).
QString sqliteLogCheckpoint();

}  // namespace tav::db
