/*
 * Builds the SQL text that creates and changes tables, columns, indexes, views and triggers, and
 * runs none of it. The two derived classes supply the wording of SQL Server and SQLite; the shared
 * SchemaDdl methods put definitions and views together and call back into the derived class for
 * each part that differs. Names are checked or quoted before they enter a statement, and a refused
 * name returns its Status at once. Types, defaults and computed expressions go in as given, so
 * they must already be valid for the dialect. schemaDdl picks the instance for a connection.
 */
#include "db/schema_ddl.h"

#include "db/dialect.h"

#include <QRegularExpression>

namespace tav::db {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// An index's column list: names, each optionally ASC or DESC.
Status checkIndexColumns(const QString &columns)
{
    static const QRegularExpression item(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)(\\s+(asc|desc))?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    // An empty list splits into one empty item and is refused, as is a trailing comma. 'a, b desc'
    // passes; a bracketed name or an expression does not.
    const QStringList items = columns.split(QLatin1Char(','));
    for (const QString &i : items)
        if (!item.match(i).hasMatch())
            return Error(QStringLiteral("Az index oszloplistája nem megengedett: %1").arg(columns.trimmed()), {}, Stage::Prepare);
    return {};
}

QString objectWord(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::View:
        return QStringLiteral("view");
    case ObjectKind::Function:
        return QStringLiteral("function");
    case ObjectKind::Procedure:
        return QStringLiteral("procedure");
    // Leaves the switch for the return below, which also serves as the answer for a value outside
    // the enumeration.
    case ObjectKind::Trigger:
        break;
    }
    return QStringLiteral("trigger");
}

// Looks for a part of the name, so varchar(30), nchar and ntext all count, in any letter case.
bool isCharacterType(const QString &type)
{
    const QString t = type.toUpper();
    return t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT"));
}

// Table statements use the bare quoted name, while indexes, triggers, views and drops are written
// with the [dbo] schema.
class SqlServerDdl final : public SchemaDdl {
public:
    QString computedClause(const QString &expression) const override
    {
        // The leading space matters: columnDefinition puts this text directly after the column
        // name.
        return QStringLiteral(" As ") + expression;
    }

    Status nullDefault(const QString &table, const ColumnSpec &column, QString &clause) const override
    {
        // The blanks inside these words are the only separators, since nullDefaultClause joins
        // them as they are.
        return nullDefaultClause(table, column, {QStringLiteral(" NOT NULL "), QStringLiteral(" NULL "),
                                                 QStringLiteral("CONSTRAINT %1  DEFAULT (%2)")},
                                 clause);
    }

    Status createTable(const TableSpec &table, QString &sql) const override
    {
        QString name;
        if (Status st = quotedName(dialect(), table.name, name); !st)
            return st;
        QStringList definitions;
        QString identity;
        if (Status st = storedColumnDefinitions(table, definitions, &identity); !st)
            return st;
        sql = QStringLiteral("create table %1").arg(name) + kCrLf + QLatin1Char('(') + definitions.join(QLatin1Char(',') + kCrLf);
        // Without an identity column the table gets no primary key and no filegroup clause.
        if (identity.isEmpty()) {
            sql += QLatin1Char(')') + kCrLf;
            return {};
        }
        QString key, column;
        if (Status st = quotedName(dialect(), QStringLiteral("PK_") + table.name, key); !st)
            return st;
        if (Status st = quotedName(dialect(), identity, column); !st)
            return st;
        // One filegroup serves both the key's index and the table, which is why %2 stands twice
        // below. The chosen filegroup must exist in the database.
        const QString group = table.primaryFilegroup ? QStringLiteral("[PRIMARY]") : QStringLiteral("[DOKUMENT]");
        sql += QLatin1Char(',') + kCrLf + QStringLiteral(" CONSTRAINT %1 PRIMARY KEY CLUSTERED").arg(key) + kCrLf
               + QStringLiteral("(\t%1 ASC) WITH (PAD_INDEX  = OFF, IGNORE_DUP_KEY = OFF) ON %2) ON %2").arg(column, group)
               + kCrLf;
        return {};
    }

    Status addColumn(const QString &table, const ColumnSpec &column, QString &sql) const override
    {
        QString name, definition;
        if (Status st = quotedName(dialect(), table, name); !st)
            return st;
        ColumnSpec plain = column;
        plain.identity = false;  // an identity field is added as a plain column of its type
        if (Status st = columnDefinition(table, plain, definition); !st)
            return st;
        sql = QStringLiteral("alter table %1 add %2").arg(name, definition) + kCrLf;
        return {};
    }

    Status widenColumn(const QString &table, const ColumnSpec &column, QString &sql) const override
    {
        QString name, col;
        if (Status st = quotedName(dialect(), table, name); !st)
            return st;
        if (Status st = quotedName(dialect(), column.name, col); !st)
            return st;
        // ALTER COLUMN takes no constraint: only the type and its nullness.
        sql = QStringLiteral("alter table %1 alter column %2 %3").arg(name, col, column.type);
        // Nullness is spelled out because ALTER COLUMN without it falls back to the server's
        // default, not to what the column had before.
        if (column.computed.isEmpty())
            sql += column.notNull ? QStringLiteral(" NOT NULL ") : QStringLiteral(" NULL ");
        sql += kCrLf;
        return {};
    }

    // SQL Server accepts a default such as getdate() on an added column, so a rebuild is not
    // needed for any column.
    bool addNeedsRebuild(const ColumnSpec &) const override { return false; }

    Status dropIndex(const IndexSpec &index, QString &sql) const override
    {
        QString tag, table;
        if (Status st = quotedName(dialect(), index.tag, tag); !st)
            return st;
        if (Status st = quotedName(dialect(), index.table, table); !st)
            return st;
        sql = QStringLiteral("drop index %1 ON [dbo].%2 WITH ( ONLINE = OFF )").arg(tag, table);
        return {};
    }

    Status createIndex(const IndexSpec &index, QString &sql) const override
    {
        QString tag, table;
        if (Status st = quotedName(dialect(), index.tag, tag); !st)
            return st;
        if (Status st = quotedName(dialect(), index.table, table); !st)
            return st;
        if (Status st = checkIndexColumns(index.columns); !st)
            return st;
        // The index goes on [PRIMARY] even when the table itself lies on the other filegroup.
        sql = QStringLiteral("CREATE %1 NONCLUSTERED INDEX %2 ON [dbo].%3 (%4) WITH (PAD_INDEX  = OFF, "
                             "SORT_IN_TEMPDB = OFF, DROP_EXISTING = OFF, IGNORE_DUP_KEY = OFF, ONLINE = OFF) ON [PRIMARY]")
                  .arg(index.unique ? QStringLiteral("UNIQUE") : QString(), tag, table, index.columns.trimmed());
        return {};
    }

    Status dropObject(ObjectKind kind, const QString &object, QString &sql) const override
    {
        QString name;
        if (Status st = quotedName(dialect(), object, name); !st)
            return st;
        sql = QStringLiteral("drop %1 [dbo].%2").arg(objectWord(kind), name);
        return {};
    }

    Status changeStampTriggers(const QString &table, QStringList &names, QStringList &statements) const override
    {
        QString quoted, trigger;
        const QString name = QStringLiteral("tr_tablak_time_") + table;
        if (Status st = quotedName(dialect(), table, quoted); !st)
            return st;
        if (Status st = quotedName(dialect(), name, trigger); !st)
            return st;
        names = {name};
        // One trigger covers all three events. It finds the row of tablak by the upper-cased table
        // name and changes nothing when there is no such row.
        statements = {QStringLiteral("create TRIGGER [dbo].%1 ON [dbo].%2 FOR INSERT, UPDATE, DELETE AS  update tablak "
                                     "set valtozott=getdate() where tablanev='%3'")
                          .arg(trigger, quoted, table.toUpper())};
        return {};
    }

    // Carries its own dot, so it can stand directly before a table name.
    QString owner() const override { return QStringLiteral("dbo."); }

protected:
    const Dialect &dialect() const override { return sqlServerDialect(); }
    QString identityDefinition(const QString &quotedColumn, const QString &type) const override
    {
        return quotedColumn + QLatin1Char(' ') + type + QStringLiteral(" IDENTITY(1,1) NOT NULL");
    }
};

// Names stand without a schema here, and drops say IF EXISTS, so dropping something that is absent
// succeeds.
class SqliteDdl final : public SchemaDdl {
public:
    QString computedClause(const QString &expression) const override
    {
        // VIRTUAL is the kind of generated column that SQLite lets ALTER TABLE add; a STORED one
        // it refuses.
        return QStringLiteral(" GENERATED ALWAYS AS (%1) VIRTUAL").arg(expression);
    }

    Status nullDefault(const QString &table, const ColumnSpec &column, QString &clause) const override
    {
        return nullDefaultClause(table, column, {QStringLiteral(" NOT NULL"), QStringLiteral(" NULL"),
                                                 QStringLiteral(" CONSTRAINT %1 DEFAULT (%2)")},
                                 clause);
    }

    Status createTable(const TableSpec &table, QString &sql) const override
    {
        QString name;
        if (Status st = quotedName(dialect(), table.name, name); !st)
            return st;
        QStringList definitions;
        // No identity name is asked for, because identityDefinition already puts the primary key
        // into the column itself.
        if (Status st = storedColumnDefinitions(table, definitions, nullptr); !st)
            return st;
        sql = QStringLiteral("create table %1").arg(name) + kCrLf + QLatin1Char('(')
              + definitions.join(QLatin1Char(',') + kCrLf) + QLatin1Char(')') + kCrLf;
        return {};
    }

    Status addColumn(const QString &table, const ColumnSpec &column, QString &sql) const override
    {
        QString name, definition;
        if (Status st = quotedName(dialect(), table, name); !st)
            return st;
        ColumnSpec plain = column;
        // SQLite refuses to add a PRIMARY KEY column to an existing table, so the identity wording
        // cannot be used here.
        plain.identity = false;
        if (Status st = columnDefinition(table, plain, definition); !st)
            return st;
        sql = QStringLiteral("alter table %1 add column %2").arg(name, definition) + kCrLf;
        return {};
    }

    Status widenColumn(const QString &, const ColumnSpec &column, QString &sql) const override
    {
        // SQLite does not enforce declared lengths, so there is nothing to alter. The caller gets
        // an empty statement with success and must be ready for that.
        sql.clear();
        return checkName(column.name);
    }

    // 0, ((1)) and 'x' count as constants and need no rebuild; getdate() does. A computed column
    // or one without a default does not either.
    bool addNeedsRebuild(const ColumnSpec &column) const override
    {
        // ADD COLUMN takes only a constant default when the table has rows.
        static const QRegularExpression constant(
            QStringLiteral("^\\(*\\s*(-?\\d+(\\.\\d+)?|'([^']|'')*'|N'([^']|'')*'|null)\\s*\\)*$"),
            QRegularExpression::CaseInsensitiveOption);
        const QString d = column.defaultExpr.trimmed();
        return column.computed.isEmpty() && !d.isEmpty() && !constant.match(d).hasMatch();
    }

    Status dropIndex(const IndexSpec &index, QString &sql) const override
    {
        // Must be formed exactly as in createIndex; with a different name IF EXISTS would hide
        // that nothing was dropped.
        QString tag;
        if (Status st = quotedName(dialect(), index.table + QLatin1Char('_') + index.tag, tag); !st)
            return st;
        sql = QStringLiteral("DROP INDEX IF EXISTS ") + tag;
        return {};
    }

    Status createIndex(const IndexSpec &index, QString &sql) const override
    {
        // Index names are database-wide in SQLite, per table in SQL Server.
        QString tag, table;
        if (Status st = quotedName(dialect(), index.table + QLatin1Char('_') + index.tag, tag); !st)
            return st;
        if (Status st = quotedName(dialect(), index.table, table); !st)
            return st;
        if (Status st = checkIndexColumns(index.columns); !st)
            return st;
        sql = QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                  .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), tag, table, index.columns.trimmed());
        return {};
    }

    Status dropObject(ObjectKind kind, const QString &object, QString &sql) const override
    {
        QString name;
        if (Status st = quotedName(dialect(), object, name); !st)
            return st;
        sql = QStringLiteral("DROP %1 IF EXISTS %2").arg(objectWord(kind).toUpper(), name);
        return {};
    }

    Status changeStampTriggers(const QString &table, QStringList &names, QStringList &statements) const override
    {
        // One event per trigger in SQLite.
        QString quoted;
        if (Status st = quotedName(dialect(), table, quoted); !st)
            return st;
        names.clear();
        statements.clear();
        // names[i] belongs to statements[i]. A table t gives tr_tablak_time_t_insert, then _update
        // and _delete. getdate() is not built into SQLite, so the connection has to provide it
        // before these triggers fire.
        for (const char *event : {"insert", "update", "delete"}) {
            const QString name = QStringLiteral("tr_tablak_time_%1_%2").arg(table, QLatin1String(event));
            QString trigger;
            if (Status st = quotedName(dialect(), name, trigger); !st)
                return st;
            names << name;
            statements << QStringLiteral("create trigger %1 after %2 on %3 begin update tablak set valtozott = getdate() "
                                         "where tablanev = '%4'; end")
                              .arg(trigger, QLatin1String(event), quoted, table.toUpper());
        }
        return {};
    }

    // createViewHead also takes the empty owner as the sign to leave out [dbo].
    QString owner() const override { return {}; }

protected:
    const Dialect &dialect() const override { return sqliteDialect(); }
    QString identityDefinition(const QString &quotedColumn, const QString &) const override
    {
        // The rowid alias must be declared exactly INTEGER.
        return quotedColumn + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    QString storedType(const QString &type) const override
    {
        // SQL Server compares text without regard to case; so do these columns.
        return isCharacterType(type) ? type + QStringLiteral(" COLLATE NOCASE") : type;
    }
};

}  // namespace

// ' varchar ' with length 30 gives 'VARCHAR (30)'; numeric with 10 and 2 gives 'NUMERIC (10,2)'.
// Without `withLength` the decimals are ignored too.
QString SchemaDdl::typeText(const QString &name, bool withLength, bool withDecimals, int length, int decimals)
{
    const QString type = name.trimmed().toUpper();
    if (!withLength)
        return type;
    if (withDecimals)
        return QStringLiteral("%1 (%2,%3)").arg(type).arg(length).arg(decimals);
    return QStringLiteral("%1 (%2)").arg(type).arg(length);
}

Status SchemaDdl::createViewHead(const QString &name, QString &head) const
{
    QString quoted;
    if (Status st = quotedName(dialect(), name, quoted); !st)
        return st;
    head = QStringLiteral("create view ") + (owner().isEmpty() ? QString() : QStringLiteral("[dbo].")) + quoted;
    return {};
}

// Fills two parallel lists. For year text Y and yearId 7 the names are fokkart_Y, vw_ktghelyY,
// vw_munkszamY and vw_afa65Y, and each view keeps the rows with KonyvEv = 7. The text goes only
// into names, the number only into conditions. On failure the lists may be partly filled.
Status SchemaDdl::yearViews(const QString &year, qint64 yearId, QStringList &names, QStringList &statements) const
{
    names.clear();
    statements.clear();
    if (Status st = checkName(year, NameKind::Year); !st)
        return st;
    const QString o = owner();
    const QString id = QString::number(yearId);
    names << QStringLiteral("fokkart_") + year;
    statements << QStringLiteral("SELECT %1kkontir.Ho, %1kkontir.Tartozik, %1kkontir.Kovetel, %1kkontir.Tetelszam, "
                                 "%1sztukor.Szsz, %1sztukor.Neve FROM %1kkontir INNER JOIN %1sztukor ON "
                                 "%1kkontir.SztukorID = %1sztukor.SztukorID WHERE (%1sztukor.KonyvEv = %2)")
                      .arg(o, id);
    QString head;
    if (Status st = createViewHead(names[0], head); !st)
        return st;
    // The select was stored without its head; only here does it become a create view statement.
    statements[0] = head + QStringLiteral(" as ") + statements[0];
    for (const char *table : {"ktghely", "munkszam", "afa65"}) {
        QString name, statement;
        if (Status st = yearTableView(QLatin1String(table), year, yearId, name, statement); !st)
            return st;
        names << name;
        statements << statement;
    }
    return {};
}

Status SchemaDdl::yearTableView(const QString &table, const QString &year, qint64 yearId, QString &name,
                                QString &statement) const
{
    // Checked here as well, so this method does not depend on yearViews having done it.
    if (Status st = checkName(year, NameKind::Year); !st)
        return st;
    QString quotedTable, head;
    if (Status st = quotedName(dialect(), table, quotedTable); !st)
        return st;
    name = QStringLiteral("vw_") + table + year;
    if (Status st = createViewHead(name, head); !st)
        return st;
    const QString t = owner() + quotedTable;
    // The first arg call fills %1 and both places of %2, the second fills %3 with the number.
    statement = QStringLiteral("%1 as SELECT  * from %2 WHERE (%2.KonyvEv =%3)").arg(head, t).arg(yearId);
    return {};
}

Status SchemaDdl::columnDefinition(const QString &table, const ColumnSpec &column, QString &definition) const
{
    QString name;
    if (Status st = quotedName(dialect(), column.name.trimmed(), name); !st)
        return st;
    // Identity comes first: such a column ignores its default, its computed expression and its
    // nullness flag.
    if (column.identity) {
        definition = identityDefinition(name, column.type);
        return {};
    }
    QString clause;
    if (Status st = nullDefault(table, column, clause); !st)
        return st;
    const QString type = column.computed.isEmpty() ? QLatin1Char(' ') + storedType(column.type)
                                                   : computedClause(column.computed);
    // For SQL Server, an int column C of table T that is not null and defaults to 0 becomes, apart
    // from quoting, 'C int NOT NULL CONSTRAINT DF_T_C  DEFAULT (0)'.
    definition = name + type + clause;
    return {};
}

Status SchemaDdl::nullDefaultClause(const QString &table, const ColumnSpec &column, const NullDefaultWords &words,
                                    QString &clause) const
{
    clause.clear();
    // A computed column gets no nullness word, since its expression decides that.
    if (column.computed.isEmpty())
        clause = column.notNull ? words.notNull : words.null;
    if (column.defaultExpr.trimmed().isEmpty())
        return {};
    QString name;
    // The default gets a fixed name, DF_table_column; SQL Server would otherwise invent one, and
    // later statements could not know it.
    if (Status st = quotedName(dialect(), QStringLiteral("DF_%1_%2").arg(table.trimmed(), column.name.trimmed()), name); !st)
        return st;
    clause += words.constraint.arg(name, column.defaultExpr.trimmed());
    return {};
}

Status SchemaDdl::storedColumnDefinitions(const TableSpec &table, QStringList &definitions, QString *identity) const
{
    definitions.clear();
    for (const ColumnSpec &c : table.columns) {
        // Computed columns are left out, so a newly created table lacks them until addColumn's
        // statement adds them.
        if (!c.computed.isEmpty())
            continue;
        QString d;
        if (Status st = columnDefinition(table.name, c, d); !st)
            return st;
        definitions << d;
        // Only the first identity column is reported. The string is not cleared here, so it must
        // be empty on entry.
        if (identity && c.identity && identity->isEmpty())
            *identity = c.name;
    }
    return {};
}

const SchemaDdl &sqlServerDdl()
{
    static const SqlServerDdl d;
    return d;
}

const SchemaDdl &sqliteDdl()
{
    static const SqliteDdl d;
    return d;
}

const SchemaDdl &schemaDdl(const Connection &connection)
{
    // Any dialect other than the SQLite object itself gets the SQL Server wording.
    return &connection.dialect() == &sqliteDialect() ? sqliteDdl() : sqlServerDdl();
}

}  // namespace tav::db
