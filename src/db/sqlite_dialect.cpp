// The SQLite dialect of the embedded demo database. The system's statements
// are T-SQL; the one table below lists every form they use that SQLite lacks
// and what it becomes. Later parts of the system add their cases to it.

#include "db/dialect.h"
#include "db/sql_rewrite.h"

#include <functional>

namespace tav::db {

namespace {

using rewrite::functionCall;
using rewrite::literal;
using rewrite::wholeStatement;

// getdate(): the local time, to the millisecond, in the text form the schema
// stores date-times in.
const QString kNow = QStringLiteral("strftime('%Y-%m-%d %H:%M:%f','now','localtime')");

// An argument of the server procedures: a whole number of any length (the
// callers pad ids to a width but never cut them) or a marker.
const QString kArg = QStringLiteral("(-?\\d+|\\?[\\w.]+)");

// The user's settings: every setting with the user's own value, else its
// default.
QStringList usetupSelect(const QStringList &c)
{
    return {QStringLiteral("select u.setupid, u.setupnev, u.setuptip, coalesce(v.ertek, u.ertekdef) as ertek, "
                           "u.ertekdef, u.ertekek, u.setupprg, u.setuplap, u.lapsor from usetup u "
                           "left join usetupert v on v.setupid = u.setupid and v.userid = %1 order by u.setupid")
                .arg(c[0])};
}

// The firm-wide settings; the booking year does not change them.
QStringList setupSelect(const QStringList &)
{
    return {QStringLiteral("select * from setup order by setupid")};
}

// One history row stamped with the current time, then its id as `histid`.
QStringList historyInsert(const QStringList &c)
{
    QString event = c[3];
    if (!event.startsWith(QLatin1Char('\'')) && !event.startsWith(QLatin1Char('?')))
        event = QLatin1Char('\'') + event + QLatin1Char('\'');
    return {QStringLiteral("insert into history (userid, tablaid, rekordid, mikor, esemeny) "
                           "values (%1, %2, %3, %4, %5)")
                .arg(c[0], c[1], c[2], kNow, event),
            QStringLiteral("select histid from history where histid = last_insert_rowid()")};
}

struct StatementCase {
    const char *tsql;   // the form the system sends
    QString pattern;    // matched against the whole statement
    QStringList (*build)(const QStringList &captures);
};

struct ExpressionCase {
    const char *tsql;
    std::function<QString(const QString &)> apply;
};

// The table of cases. Statement cases replace a whole statement; expression
// cases then apply, in this order, to whatever is sent.
const StatementCase kStatementCases[] = {
    {"sp_USETUP_select <user id>", QStringLiteral("(?:exec(?:ute)?\\s+)?(?:dbo\\.)?sp_USETUP_select\\s+") + kArg,
     usetupSelect},
    {"sp_SETUP_select <booking-year id>",
     QStringLiteral("(?:exec(?:ute)?\\s+)?(?:dbo\\.)?sp_SETUP_select\\s+") + kArg, setupSelect},
    {"exec sp_history_insert <user>,<tltid>,<row id>,<event letter>",
     QStringLiteral("exec(?:ute)?\\s+(?:dbo\\.)?sp_history_insert\\s+") + kArg + QStringLiteral("\\s*,\\s*") + kArg
         + QStringLiteral("\\s*,\\s*") + kArg + QStringLiteral("\\s*,\\s*(\\w|'[^']*'|\\?[\\w.]+)"),
     historyInsert},
};

const ExpressionCase kExpressionCases[] = {
    // The driver takes a '?' inside [...] for a parameter; "..." it skips.
    {"[name]", [](const QString &s) { return rewrite::bracketsToQuotes(s); }},
    {"select top n ...", [](const QString &s) { return rewrite::topToLimit(s); }},
    {"getdate()", [](const QString &s) { return functionCall(s, QStringLiteral("getdate"), 0, kNow); }},
    {"isnull(a, b)", [](const QString &s) { return functionCall(s, QStringLiteral("isnull"), 2, QStringLiteral("ifnull($1,$2)")); }},
    {"dbo.iiflc(bit, if true, if false)",
     [](const QString &s) {
         return functionCall(s, QStringLiteral("dbo.iiflc"), 3, QStringLiteral("(case when ($1) then $2 else $3 end)"));
     }},
    {"day(d)", [](const QString &s) { return functionCall(s, QStringLiteral("day"), 1, QStringLiteral("cast(strftime('%d',$1) as integer)")); }},
    {"month(d)", [](const QString &s) { return functionCall(s, QStringLiteral("month"), 1, QStringLiteral("cast(strftime('%m',$1) as integer)")); }},
    {"year(d)", [](const QString &s) { return functionCall(s, QStringLiteral("year"), 1, QStringLiteral("cast(strftime('%Y',$1) as integer)")); }},
    // Bits compared with 'True'/'False', as SQL Server allows; SQLite keeps 1/0.
    {"'True'", [](const QString &s) { return literal(s, QStringLiteral("True"), QStringLiteral("1")); }},
    {"'False'", [](const QString &s) { return literal(s, QStringLiteral("False"), QStringLiteral("0")); }},
};

class SqliteDialect final : public Dialect {
public:
    QString name() const override { return QStringLiteral("SQLite"); }

    QStringList rewrite(const QString &sql) const override
    {
        QStringList statements;
        for (const StatementCase &c : kStatementCases) {
            statements = wholeStatement(sql, c.pattern, c.build);
            if (!statements.isEmpty())
                break;
        }
        if (statements.isEmpty())
            statements = {sql};
        for (QString &s : statements)
            for (const ExpressionCase &c : kExpressionCases)
                s = c.apply(s);
        return statements;
    }

    QString quoteName(const QString &name) const override { return QLatin1Char('"') + name + QLatin1Char('"'); }
    QString lastInsertIdQuery() const override { return QStringLiteral("select last_insert_rowid() as id"); }
    bool typesFromCatalogue() const override { return true; }
};

}  // namespace

const Dialect &sqliteDialect()
{
    static const SqliteDialect d;
    return d;
}

}  // namespace tav::db
