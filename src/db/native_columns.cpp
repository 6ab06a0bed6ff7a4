#include "db/native_columns.h"

#include "db/dialect.h"
#include "db/statement.h"

#include <QRegularExpression>

namespace tav::db {

Status listNativeColumns(Connection &connection, const QString &table, QList<ColumnInfo> &columns)
{
    columns.clear();
    // Dialects are compared by address, so only the very object that sqliteDialect() returns takes
    // the SQLite branch.
    const bool sqlite = &connection.dialect() == &sqliteDialect();
    QString sql;
    if (sqlite) {
        QString quoted;
        if (Status st = quotedName(connection.dialect(), table, quoted); !st)
            return st;
        sql = QStringLiteral("pragma table_xinfo(%1)").arg(quoted);
    } else {
        sql = QStringLiteral("select COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH from INFORMATION_SCHEMA.COLUMNS "
                             "where TABLE_NAME = ?tabla order by ORDINAL_POSITION");
    }
    StatementResults results;
    if (Status st = execute(connection, sql, MapResolver{{QStringLiteral("tabla"), Value::character(table)}}, results); !st)
        return st;
    if (results.sets.isEmpty())
        return {};
    ResultSet &rows = *results.sets.first();
    // SQLite: cid, name, type, ...; the size is part of the declared type.
    static const QRegularExpression size(QStringLiteral("\\(\\s*(\\d+)"));
    for (bool more = rows.goTop(); more && !rows.eof(); more = rows.skip()) {
        ColumnInfo c;
        if (sqlite) {
            c.name = rows.value(1).text();
            const QString declared = rows.value(2).text();
            // A declared 'varchar(30)' gives the type name 'varchar' and size 30; without a
            // parenthesis the size keeps its default.
            c.typeName = declared.section(QLatin1Char('('), 0, 0).trimmed();
            if (const QRegularExpressionMatch m = size.match(declared); m.hasMatch())
                c.size = m.captured(1).toLongLong();
        } else {
            c.name = rows.value(0).text();
            c.typeName = rows.value(1).text();
            c.size = rows.value(2).isNull() ? 0 : rows.value(2).toInt();
        }
        columns.append(c);
    }
    return {};
}

}  // namespace tav::db
