/*
 * Asks the ODBC driver or the database for tables, columns and the last identity value, and turns
 * the result rows into lists and fields. Each function empties its output first, opens its own
 * statement handle, runs one query and reads the rows through textAt() and numberAt().
 * listColumns() starts from the driver's description and, if the dialect asks for it, lays the
 * result of declaredColumns() over it.
 */
#include "db/catalogue.h"

#include "db/column_types.h"
#include "db/dialect.h"
#include "db/statement_handle.h"

namespace tav::db {

namespace {

// Column `col` of the current row as text ("" for null).
QString textAt(SQLHSTMT stmt, SQLUSMALLINT col)
{
    SQLWCHAR buf[512];
    SQLLEN ind = 0;
    if (!SQL_SUCCEEDED(SQLGetData(stmt, col, SQL_C_WCHAR, buf, sizeof buf, &ind)) || ind == SQL_NULL_DATA)
        return {};
    // The indicator is in bytes and gives the full length even when the text was cut. With
    // two-byte units the buffer has 1024 bytes: an indicator of 20 means 10 units, while 1024 or
    // more, or an unknown total, means 511 units and the terminator.
    const qsizetype units = ind == SQL_NO_TOTAL || ind >= SQLLEN(sizeof buf) ? qsizetype(std::size(buf)) - 1
                                                                             : qsizetype(ind / sizeof(SQLWCHAR));
    return odbc::fromWide(buf, units);
}

// Null and a failed read both come back as 0, so callers cannot tell them from a real zero.
std::int64_t numberAt(SQLHSTMT stmt, SQLUSMALLINT col)
{
    SQLBIGINT v = 0;
    SQLLEN ind = 0;
    if (!SQL_SUCCEEDED(SQLGetData(stmt, col, SQL_C_SBIGINT, &v, 0, &ind)) || ind == SQL_NULL_DATA)
        return 0;
    return v;
}

Error failed(const StatementHandle &h, const QString &what)
{
    return odbc::errorFrom(SQL_HANDLE_STMT, h.get(), what, Stage::Execute);
}

}  // namespace

Status listTables(Connection &connection, QStringList &tables)
{
    tables.clear();
    StatementHandle h(connection);
    if (!h.ok())
        return h.error();
    const QString kind = QStringLiteral("TABLE");
    if (!SQL_SUCCEEDED(SQLTablesW(h.get(), nullptr, 0, nullptr, 0, nullptr, 0, odbc::wide(kind), SQL_NTS)))
        return failed(h, QStringLiteral("A táblák listája nem olvasható."));
    // Column 3 of the SQLTables result is the table name.
    while (SQL_SUCCEEDED(SQLFetch(h.get())))
        tables.append(textAt(h.get(), 3));
    return {};
}

Status listColumns(Connection &connection, const QString &table, FieldList &fields)
{
    fields.clear();
    StatementHandle h(connection);
    if (!h.ok())
        return h.error();
    if (!SQL_SUCCEEDED(SQLColumnsW(h.get(), nullptr, 0, nullptr, 0, odbc::wide(table), SQLSMALLINT(table.size()),
                                   nullptr, 0)))
        return failed(h, QStringLiteral("A(z) %1 tábla oszlopai nem olvashatók.").arg(table));
    // The numbers are the column positions ODBC fixes for SQLColumns. They are read in rising
    // order because a driver need not support going back to an earlier column.
    while (SQL_SUCCEEDED(SQLFetch(h.get()))) {
        ColumnInfo c;
        c.name = textAt(h.get(), 4);
        c.sqlType = int(numberAt(h.get(), 5));
        c.typeName = textAt(h.get(), 6);
        c.size = numberAt(h.get(), 7);
        c.decimals = int(numberAt(h.get(), 9));
        // A column whose nullability the driver does not know counts as nullable.
        c.nullable = numberAt(h.get(), 11) != SQL_NO_NULLS;
        fields.append(fieldFromColumn(c));
    }
    if (!connection.dialect().typesFromCatalogue())
        return {};
    FieldList declared;
    if (Status st = declaredColumns(connection, table, declared); !st)
        return st;
    // The driver's list decides which columns there are and their order. A column missing from the
    // declared list, because its type was not recognised, keeps the driver's description.
    for (Field &f : fields)
        if (const int i = fieldIndex(declared, f.name); i >= 0)
            f = declared[i];
    return {};
}

Status declaredColumns(Connection &connection, const QString &table, FieldList &fields)
{
    fields.clear();
    StatementHandle h(connection);
    if (!h.ok())
        return h.error();
    QString quoted;
    if (Status st = quotedName(connection.dialect(), table, quoted); !st)
        return st;
    const QString sql = QStringLiteral("pragma table_info(%1)").arg(quoted);
    if (!SQL_SUCCEEDED(SQLExecDirectW(h.get(), odbc::wide(sql), SQLINTEGER(sql.size()))))
        return failed(h, QStringLiteral("A(z) %1 tábla oszlopai nem olvashatók.").arg(table));
    // cid, name, type, notnull, dflt_value, pk
    while (SQL_SUCCEEDED(SQLFetch(h.get()))) {
        const QString name = textAt(h.get(), 2);
        const QString type = textAt(h.get(), 3);
        const bool notNull = numberAt(h.get(), 4) != 0;
        if (std::optional<Field> f = fieldFromDeclaredType(name, type, !notNull))
            fields.append(*f);
    }
    return {};
}

// Has to run on the connection that did the insert, before another insert there. The id stays 0 if
// the query gives no row or a null.
Status lastInsertId(Connection &connection, std::int64_t &id)
{
    id = 0;
    StatementHandle h(connection);
    if (!h.ok())
        return h.error();
    const QString sql = connection.dialect().lastInsertIdQuery();
    if (!SQL_SUCCEEDED(SQLExecDirectW(h.get(), odbc::wide(sql), SQLINTEGER(sql.size()))))
        return failed(h, QStringLiteral("Az új sor azonosítója nem olvasható."));
    if (SQL_SUCCEEDED(SQLFetch(h.get())))
        id = numberAt(h.get(), 1);
    return {};
}

}  // namespace tav::db
