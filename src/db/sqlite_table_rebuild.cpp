// SQLite cannot alter a column or add one with a non-constant default to a
// table with rows; the documented way is to make the table again.

#include "db/dialect.h"
#include "db/schema_ddl.h"
#include "db/statement.h"
#include "db/transaction.h"

#include <QRegularExpression>

namespace tav::db {

namespace {

// The create statement split at its column list: what comes before the
// opening parenthesis, the top-level definitions, what follows the closing one.
struct CreateParts {
    // Text before the column list, such as "create table t " with its trailing blank.
    QString head;
    // Column definitions and table constraints alike, trimmed, in the order written.
    QStringList definitions;
    // Table options after the list, such as " without rowid"; empty when there are none.
    QString tail;
};

// Scans one character at a time, tracking quotes and nesting depth, so only commas and the
// parenthesis of the list itself split it. For "create table t (a int, b decimal(10,2))" the comma
// in (10,2) is met at depth 1, giving "a int" and "b decimal(10,2)". Returns false when there is
// no opening parenthesis or the list is never closed; parts may then be half filled.
bool splitCreate(const QString &sql, CreateParts &parts)
{
    const qsizetype open = sql.indexOf(QLatin1Char('('));
    if (open < 0)
        return false;
    parts.head = sql.left(open);
    int depth = 0;
    QChar quote;
    QString current;
    for (qsizetype i = open + 1; i < sql.size(); ++i) {
        const QChar c = sql[i];
        // Inside quotes, commas and parentheses are plain text. A doubled quote closes and at once
        // reopens the quoted stretch, so it needs no case of its own.
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
        } else if (c == QLatin1Char('[')) {
            quote = QLatin1Char(']');
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (depth == 0) {
                parts.definitions << current.trimmed();
                parts.tail = sql.mid(i + 1);
                return true;
            }
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            // The continue keeps the separating comma out of the next definition.
            parts.definitions << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    return false;
}

QString unquoted(QString name)
{
    if (name.size() >= 2 && (name.front() == QLatin1Char('"') || name.front() == QLatin1Char('[')
                             || name.front() == QLatin1Char('`')))
        name = name.mid(1, name.size() - 2);
    return name;
}

// Gives the first result set, or an empty one without fields, so after success callers can use
// rows without a null check.
Status query(Connection &connection, const QString &sql, const ParameterResolver &parameters,
             std::shared_ptr<ResultSet> &rows)
{
    StatementResults results;
    if (Status st = execute(connection, sql, parameters, results); !st)
        return st;
    rows = results.sets.isEmpty() ? ResultSet::create(QStringLiteral("rows"), {}) : results.sets.first();
    return {};
}

// Runs `sql`; `legacy_alter_table` is a connection setting that must be put
// back on every way out.
class LegacyRename {
public:
    // With the setting on, SQLite's rename leaves views and triggers that mention the table as
    // written and does not fail on a view whose table has just been dropped. A constructor cannot
    // return the outcome, so callers must check status().
    explicit LegacyRename(Connection &connection) : connection_(connection)
    {
        status_ = execute(connection_, QStringLiteral("PRAGMA legacy_alter_table = ON"), NoParameters());
    }
    ~LegacyRename() { (void)execute(connection_, QStringLiteral("PRAGMA legacy_alter_table = OFF"), NoParameters()); }
    const Status &status() const { return status_; }

private:
    Connection &connection_;
    Status status_;
};

}  // namespace

// Changes the first definition whose name matches, keeping everything after the type. With type
// varchar(50), "Nev" varchar(20) not null becomes "Nev" varchar(50) not null. A column without a
// type gets one: the lookahead stops a constraint word from being taken for it, so a primary key
// becomes a text primary key. Returns false when no definition has that name.
bool replaceDefinitionType(QStringList &definitions, const QString &column, const QString &type)
{
    // name, then the type: words up to a constraint keyword, with its (size)
    static const QRegularExpression def(
        QStringLiteral("^(\"[^\"]*\"|\\[[^\\]]*\\]|`[^`]*`|\\S+)(\\s+(?!(?:constraint|primary|not|null|unique|check|"
                       "default|collate|references|generated|as)\\b)[A-Za-z_][A-Za-z0-9_]*(\\s*\\([^)]*\\))?)?"),
        QRegularExpression::CaseInsensitiveOption);
    for (QString &d : definitions) {
        const QRegularExpressionMatch m = def.match(d);
        if (!m.hasMatch() || unquoted(m.captured(1)).compare(column, Qt::CaseInsensitive) != 0)
            continue;
        d = m.captured(1) + QLatin1Char(' ') + type + d.mid(m.capturedEnd(0));
        return true;
    }
    return false;
}

// Reads all it needs from the old table first, then creates, copies, drops and renames in one
// transaction. The change callback edits the definitions in place and must keep every stored
// column under its name, because the copy uses one column list for both tables. An error from it
// ends the rebuild before anything is written.
Status rebuildSqliteTable(Connection &connection, const QString &table,
                          const std::function<Status(QStringList &definitions)> &change)
{
    QString quoted, fresh;
    if (Status st = quotedName(connection.dialect(), table, quoted); !st)
        return st;
    // For a table named setup this is tav_rebuild_setup; the create fails if a table of that name
    // already exists.
    if (Status st = quotedName(connection.dialect(), QStringLiteral("tav_rebuild_") + table, fresh); !st)
        return st;
    const MapResolver name{{QStringLiteral("tabla"), Value::character(table)}};
    std::shared_ptr<ResultSet> master, others, columns;
    if (Status st = query(connection,
                          QStringLiteral("select sql from sqlite_master where type = 'table' and name = ?tabla collate nocase"),
                          name, master);
        !st)
        return st;
    CreateParts parts;
    if (master->recCount() != 1 || !master->goTop() || !splitCreate(master->value(0).text(), parts))
        return Error(QStringLiteral("A(z) %1 tábla leírása nem olvasható.").arg(table), {}, Stage::Prepare);
    if (Status st = change(parts.definitions); !st)
        return st;
    // Dropping the table drops its indexes and triggers, so their text must be read beforehand.
    // Indexes SQLite makes itself for unique and primary keys have null sql and come back with the
    // create statement.
    if (Status st = query(connection,
                          QStringLiteral("select sql from sqlite_master where tbl_name = ?tabla collate nocase "
                                         "and type in ('index', 'trigger') and sql is not null"),
                          name, others);
        !st)
        return st;
    if (Status st = query(connection, QStringLiteral("pragma table_xinfo(%1)").arg(quoted), NoParameters(), columns); !st)
        return st;
    // cid, name, type, notnull, dflt_value, pk, hidden: generated columns are not copied
    QStringList stored;
    for (bool more = columns->goTop(); more && !columns->eof(); more = columns->skip()) {
        if (columns->value(6).toInt() != 0)
            continue;
        QString c;
        if (Status st = quotedName(connection.dialect(), columns->value(1).text(), c); !st)
            return st;
        stored << c;
    }
    // Declared before the transaction and so destroyed after it: the setting is put back once the
    // transaction object is gone.
    LegacyRename legacy(connection);
    if (!legacy.status())
        return legacy.status();
    Transaction transaction(connection);
    if (!transaction.begun())
        return transaction.status();
    // The copy must precede the drop, and the drop must precede the rename, which needs the name
    // free. The arg call with several arguments fills the places in one pass, so a %1 inside a
    // definition is not replaced.
    QStringList statements{
        QStringLiteral("create table %1 (%2)%3").arg(fresh, parts.definitions.join(QStringLiteral(", ")), parts.tail),
        QStringLiteral("insert into %1 (%2) select %2 from %3").arg(fresh, stored.join(QStringLiteral(", ")), quoted),
        QStringLiteral("drop table %1").arg(quoted),
        QStringLiteral("alter table %1 rename to %2").arg(fresh, quoted),
    };
    // These come last: they name the table by its final name, and their own names are free only
    // after the drop.
    for (bool more = others->goTop(); more && !others->eof(); more = others->skip())
        statements << others->value(0).text();
    // An error returns without reaching the commit.
    for (const QString &s : statements)
        if (Status st = execute(connection, s, NoParameters()); !st)
            return st;
    return transaction.commit();
}

}  // namespace tav::db
