/*
 * Builds the statement texts; names that become part of the text pass through bracketed() or
 * literal(), while ?path and ?dbname stay as markers for the caller to fill.
 */
#include "db/backup_statements.h"

namespace tav::db {

namespace {

// A closing bracket is doubled so that it cannot end the identifier: a]b becomes [a]]b].
QString bracketed(QString name)
{
    return QLatin1Char('[') + name.replace(QLatin1Char(']'), QStringLiteral("]]")) + QLatin1Char(']');
}

QString literal(QString text)
{
    return QStringLiteral("N'") + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

}  // namespace

QString databaseNameQuery()
{
    return QStringLiteral("select db_name() as dbname");
}

QString backupStatement(const QString &database)
{
    // Both arguments go in with one arg() call, so a "%2" inside the database name is not taken
    // for a placeholder.
    return QStringLiteral("BACKUP DATABASE %1 TO  DISK = ?path WITH NOFORMAT, NOINIT,  NAME = %2, SKIP, NOREWIND, "
                          "NOUNLOAD,  STATS = 10")
        .arg(bracketed(database), literal(QLatin1Char('+') + database + QStringLiteral("-Full Database Backup")));
}

QString recoveryModelQuery()
{
    return QStringLiteral("select recovery_model_desc from sys.databases where name = ?dbname");
}

QString logFileQuery()
{
    return QStringLiteral("select name from sys.database_files where type = 1");
}

QString shrinkFileStatement(const QString &logicalName)
{
    return QStringLiteral("dbcc ShrinkFile(%1)").arg(literal(logicalName));
}

QString sqliteLogCheckpoint()
{
    return QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)");
}

}  // namespace tav::db
