// The SQL Server dialect: the system's statements are already T-SQL.

#include "db/dialect.h"

namespace tav::db {

namespace {

class SqlServerDialect final : public Dialect {
public:
    QString name() const override { return QStringLiteral("SQL Server"); }
    QStringList rewrite(const QString &sql) const override { return {sql}; }
    QString quoteName(const QString &name) const override { return QLatin1Char('[') + name + QLatin1Char(']'); }
    QString lastInsertIdQuery() const override { return QStringLiteral("select @@identity as id"); }
    bool typesFromCatalogue() const override { return false; }
    // The driver describes results itself and cheaply: nothing is kept.
    QString schemaVersionQuery() const override { return {}; }
    QString schemaReloadQuery() const override { return {}; }
    bool hasPostingProcedures() const override { return true; }
};

}  // namespace

const Dialect &sqlServerDialect()
{
    static const SqlServerDialect d;
    return d;
}

}  // namespace tav::db
