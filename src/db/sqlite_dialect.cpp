// The SQLite dialect of the embedded demo database. The system's statements
// are T-SQL; the one table below lists every form they use that SQLite lacks
// and what it becomes. Later parts of the system add their cases to it.

#include "db/dialect.h"
#include "db/sql_rewrite.h"

namespace tav::db {

namespace {

// getdate(): the local time, to the millisecond, in the text form the schema
// stores date-times in.
#define TAV_NOW "strftime('%Y-%m-%d %H:%M:%f','now','localtime')"
// An argument of the server procedures: a whole number of any length (the
// callers pad ids to a width but never cut them) or a marker.
#define TAV_ARG "(-?\\d+|\\?[\\w.]+)"
#define TAV_EXEC "(?:exec(?:ute)?\\s+)?(?:dbo\\.)?"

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
                           "values (%1, %2, %3, " TAV_NOW ", %4)")
                .arg(c[0], c[1], c[2], event),
            QStringLiteral("select histid from history where histid = last_insert_rowid()")};
}

// A full backup: a consistent copy of the database into the file the marker
// names (VACUUM INTO refuses a file that exists).
QStringList backupInto(const QStringList &c)
{
    return {QStringLiteral("vacuum into %1").arg(c[0])};
}

// The database's name: the path of its main file.
QStringList databaseName(const QStringList &c)
{
    return {QStringLiteral("select file as %1 from pragma_database_list where name = 'main'").arg(c[0])};
}

enum class Kind {
    Statement,  // `pattern` matches the whole statement; `build` makes what is sent instead
    Function,   // calls of the function `pattern` with `arity` arguments become `replacement` ($1..$9)
    Literal,    // the literal 'pattern' becomes `replacement`
    Pattern,    // each match of the expression `pattern` becomes `replacement` ($1..$9: its groups)
    Brackets,   // [name] becomes "name"
    Top,        // select top n ... becomes select ... limit n
};

struct Case {
    Kind kind;
    const char *tsql;  // the form the system sends
    const char *pattern = nullptr;
    int arity = 0;
    const char *replacement = nullptr;
    QStringList (*build)(const QStringList &captures) = nullptr;
};

// The table of cases. The first statement case that matches replaces the
// statement; the other cases then apply, in this order, to what is sent.
const Case kCases[] = {
    {Kind::Statement, "sp_USETUP_select <user id>", TAV_EXEC "sp_USETUP_select\\s+" TAV_ARG, 0, nullptr, usetupSelect},
    {Kind::Statement, "sp_SETUP_select <booking-year id>", TAV_EXEC "sp_SETUP_select\\s+" TAV_ARG, 0, nullptr, setupSelect},
    {Kind::Statement, "exec sp_history_insert <user>,<tltid>,<row id>,<event letter>",
     TAV_EXEC "sp_history_insert\\s+" TAV_ARG "\\s*,\\s*" TAV_ARG "\\s*,\\s*" TAV_ARG "\\s*,\\s*(\\w|'[^']*'|\\?[\\w.]+)", 0,
     nullptr, historyInsert},
    {Kind::Statement, "BACKUP DATABASE [<db>] TO DISK = ?path WITH ...",
     "BACKUP\\s+DATABASE\\s+.+?\\s+TO\\s+DISK\\s*=\\s*(\\?[\\w.]+)\\s+WITH\\b.*", 0, nullptr, backupInto},
    {Kind::Statement, "select db_name() as <name>", "select\\s+db_name\\(\\s*\\)\\s+as\\s+(\\w+)", 0, nullptr, databaseName},
    // The driver takes a '?' inside [...] for a parameter; "..." it skips.
    {Kind::Brackets, "[name]"},
    {Kind::Top, "select top n ..."},
    {Kind::Function, "getdate()", "getdate", 0, TAV_NOW},
    // A column padded with blanks: '+' of two texts is '||' here.
    {Kind::Pattern, "<column>+SPACE(n)", "(?<![\\w.])([A-Za-z_][\\w.]*)\\s*\\+\\s*space\\s*\\(\\s*(\\d+)\\s*\\)", 0,
     "($1||printf('%$2s',''))"},
    {Kind::Function, "SPACE(n)", "space", 1, "printf('%*s',$1,'')"},
    {Kind::Function, "isnull(a, b)", "isnull", 2, "ifnull($1,$2)"},
    {Kind::Function, "left(s, n)", "left", 2, "substr($1,1,$2)"},
    {Kind::Function, "dbo.iiflc(bit, if true, if false)", "dbo.iiflc", 3, "(case when ($1) then $2 else $3 end)"},
    {Kind::Function, "day(d)", "day", 1, "cast(strftime('%d',$1) as integer)"},
    {Kind::Function, "month(d)", "month", 1, "cast(strftime('%m',$1) as integer)"},
    {Kind::Function, "year(d)", "year", 1, "cast(strftime('%Y',$1) as integer)"},
    // Bits compared with 'True'/'False', as SQL Server allows; SQLite keeps 1/0.
    {Kind::Literal, "'True'", "True", 0, "1"},
    {Kind::Literal, "'False'", "False", 0, "0"},
};

#undef TAV_NOW
#undef TAV_ARG
#undef TAV_EXEC

QString applyCase(const Case &c, const QString &sql)
{
    switch (c.kind) {
    case Kind::Function:
        return rewrite::functionCall(sql, QLatin1String(c.pattern), c.arity, QLatin1String(c.replacement));
    case Kind::Literal:
        return rewrite::literal(sql, QLatin1String(c.pattern), QLatin1String(c.replacement));
    case Kind::Pattern:
        return rewrite::pattern(sql, QLatin1String(c.pattern), QLatin1String(c.replacement));
    case Kind::Brackets:
        return rewrite::bracketsToQuotes(sql);
    case Kind::Top:
        return rewrite::topToLimit(sql);
    case Kind::Statement:
        break;
    }
    return sql;
}

class SqliteDialect final : public Dialect {
public:
    QString name() const override { return QStringLiteral("SQLite"); }

    QStringList rewrite(const QString &sql) const override
    {
        QStringList statements;
        for (const Case &c : kCases)
            if (c.kind == Kind::Statement && statements.isEmpty())
                statements = rewrite::wholeStatement(sql, QLatin1String(c.pattern), c.build);
        if (statements.isEmpty())
            statements = {sql};
        for (QString &s : statements)
            for (const Case &c : kCases)
                s = applyCase(c, s);
        return statements;
    }

    QString quoteName(const QString &name) const override { return QLatin1Char('"') + name + QLatin1Char('"'); }
    QString lastInsertIdQuery() const override { return QStringLiteral("select last_insert_rowid() as id"); }
    bool typesFromCatalogue() const override { return true; }
    QString schemaVersionQuery() const override { return QStringLiteral("pragma schema_version"); }
    QString schemaReloadQuery() const override { return QStringLiteral("select 1 from sqlite_master where 0"); }
    // The ledger's posting rules are server code that has no SQLite form.
    bool hasPostingProcedures() const override { return false; }
};

}  // namespace

const Dialect &sqliteDialect()
{
    static const SqliteDialect d;
    return d;
}

}  // namespace tav::db
