/*
 * Picks the dialect for a DBMS name and guards the names that go into generated DDL. An empty or
 * unknown DBMS name gets the SQL Server dialect.
 */
#include "db/dialect.h"

#include <QRegularExpression>

namespace tav::db {

const Dialect &dialectForDbms(const QString &dbmsName)
{
    if (dbmsName.startsWith(QLatin1String("SQLite"), Qt::CaseInsensitive))
        return sqliteDialect();
    return sqlServerDialect();
}

Status checkName(const QString &name, NameKind kind)
{
    // ASCII only: both databases take these unquoted, and no quote character
    // or bracket can get in.
    static const QRegularExpression identifier(QStringLiteral("\\A[A-Za-z_][A-Za-z0-9_]{0,127}\\z"));
    static const QRegularExpression year(QStringLiteral("\\A[0-9]{1,9}\\z"));
    // "2024" passes as a Year but not as an Identifier, which may not start with a digit.
    const QRegularExpression &pattern = kind == NameKind::Year ? year : identifier;
    if (pattern.match(name).hasMatch())
        return {};
    return Error(QStringLiteral("Érvénytelen név az SQL utasításban: \"%1\"").arg(name), {}, Stage::Prepare);
}

Status quotedName(const Dialect &dialect, const QString &name, QString &quoted)
{
    Status st = checkName(name);
    // On a refused name, quoted keeps its old content, so callers must test the status first.
    if (st.ok())
        quoted = dialect.quoteName(name);
    return st;
}

}  // namespace tav::db
