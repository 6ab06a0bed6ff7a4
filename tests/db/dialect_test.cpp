/*
 * Pins down what each dialect sends for the Transact-SQL the system writes. The SQL Server dialect
 * passes a statement through, while the SQLite dialect rewrites it and may turn one statement into
 * several, which is why rewrite() returns a list. The last test covers names placed into DDL text,
 * where a parameter cannot stand, so they are checked before they are quoted.
 */
#include "db/dialect.h"

#include <gtest/gtest.h>

namespace tav::db {
namespace {

// Statements of the system as they are sent.
const char *const kSystemStatements[] = {
    "select * from users where usernev= ?mi",
    "update jog_prg set lastin=getdate() where jog_prgID=?jog_prg.jog_prgID",
    "sp_USETUP_select   5",
    "sp_SETUP_select  3",
    "exec sp_history_insert   5,   12,       345,J",
    "select top 10 * from history order by histid desc",
    "select docneve,dbo.iiflc(alair,' Igen ','-----') as aláírva from docnez where ISNULL(megtilt,'False')='False'",
    "select szeneve from szemely where day(szuletett)=DAY(getDATE())",
};

// Each statement must come back as the single entry of the list with its text intact, down to the
// runs of blanks that pad the procedure arguments.
TEST(SqlServerDialect, SendsStatementsUnchanged)
{
    for (const char *sql : kSystemStatements) {
        const QString s = QString::fromUtf8(sql);
        EXPECT_EQ(sqlServerDialect().rewrite(s), QStringList{s}) << sql;
    }
    EXPECT_EQ(sqlServerDialect().quoteName(QStringLiteral("evek")), QStringLiteral("[evek]"));
}

struct RewriteCase {
    const char *tsql;
    // The statements to send, in order; more than one where a procedure call has to be replaced by
    // several steps.
    QStringList sqlite;
};

// Rewriting applies to code, so text inside quotes or after `--` stays as it is. Function names
// must match whole and unqualified: `day(d)` is replaced, `today(d)` and `x.day(d)` are not. A
// `top` becomes a `limit` at the end of its own select, before a closing parenthesis or a ';', so
// the one in the subquery does not limit the outer select.
TEST(SqliteDialect, RewritesWhatSqliteLacks)
{
    // SQLite's clock gives UTC unless told otherwise, and getdate() gives local time, hence
    // 'localtime'. `%f` is the seconds with three decimals.
    const QString now = QStringLiteral("strftime('%Y-%m-%d %H:%M:%f','now','localtime')");
    // `+` adds numbers in SQLite, so joining with space(8) becomes `||` and printf('%8s',''), an
    // empty text padded to eight blanks. 'True' and 'False' turn into 1 and 0 when they are the
    // whole literal, so 'Trueish' stays. The history call becomes an insert and a select that
    // returns the new `histid`; its bare J gains quotes, while 'T' keeps the ones it has. In
    // bracketed names `]]` is one bracket, and a double quote inside is doubled: `[q"r]` gives
    // `"q""r"`.
    const RewriteCase cases[] = {
        {"update t set a=getdate() where b=?x", {"update t set a=" + now + " where b=?x"}},
        {"select GetDate ( ) as n", {"select " + now + " as n"}},
        {"select 'getdate()' as txt -- getdate()", {"select 'getdate()' as txt -- getdate()"}},
        {"select isnull(a, 'x') from t", {"select ifnull(a,'x') from t"}},
        {"select ISNULL(isnull(a,b),0) from t", {"select ifnull(ifnull(a,b),0) from t"}},
        {"select a from t left join u on left(t.k,2)=u.k", {"select a from t left join u on substr(t.k,1,2)=u.k"}},
        {"select dbo.iiflc(alair,' Igen ','-----') as x from t",
         {"select (case when (alair) then ' Igen ' else '-----' end) as x from t"}},
        {"select top 10 * from t order by a", {"select * from t order by a limit 10"}},
        {"select distinct top (3) a from t;", {"select distinct a from t limit 3;"}},
        {"select a from (select top 1 b from t order by b) x", {"select a from (select b from t order by b limit 1) x"}},
        {"select day(d), MONTH(d), year(d) from t",
         {"select cast(strftime('%d',d) as integer), cast(strftime('%m',d) as integer), cast(strftime('%Y',d) as integer) from t"}},
        {"select today(d), x.day(d) from t", {"select today(d), x.day(d) from t"}},
        {"select esemeny+SPACE(8) as e, h.kod + space( 2 ) from history h",
         {"select (esemeny||printf('%8s','')) as e, (h.kod||printf('%2s','')) from history h"}},
        {"select space(3) as s, 'a+space(1)' as t", {"select printf('%*s',3,'') as s, 'a+space(1)' as t"}},
        {"where valaszkell='True' and ISNULL(v,'False')='True' and n='Trueish'",
         {"where valaszkell=1 and ifnull(v,0)=1 and n='Trueish'"}},
        {"sp_SETUP_select  3", {"select * from setup order by setupid"}},
        {"exec sp_history_insert   5,   12,       345,J",
         {"insert into history (userid, tablaid, rekordid, mikor, esemeny) values (5, 12, 345, " + now + ", 'J')",
          "select histid from history where histid = last_insert_rowid()"}},
        {"exec sp_history_insert 1000,123456,12345678901,'T'",
         {"insert into history (userid, tablaid, rekordid, mikor, esemeny) values (1000, 123456, 12345678901, " + now
              + ", 'T')",
          "select histid from history where histid = last_insert_rowid()"}},
        {"select 'sp_SETUP_select 3'", {"select 'sp_SETUP_select 3'"}},
        {"select [a?b], [x]]y], [q\"r] from [dbo].[t]", {"select \"a?b\", \"x]y\", \"q\"\"r\" from \"dbo\".\"t\""}},
    };
    // The statement is printed with a mismatch, as the loop alone would not tell which case
    // failed.
    for (const RewriteCase &c : cases)
        EXPECT_EQ(sqliteDialect().rewrite(QString::fromUtf8(c.tsql)), c.sqlite) << c.tsql;
}

// The id is padded to three places when short and runs longer when it has more digits, so it must
// be taken up to its end: 1234 may not become 123. A marker in its place has to survive the
// rewrite, to be given its value later.
TEST(SqliteDialect, UserSettingsTakeTheWholeUserId)
{
    for (const char *sql : {"sp_USETUP_select   5", "sp_USETUP_select 1234", "exec sp_USETUP_select ?useridm"}) {
        const QStringList out = sqliteDialect().rewrite(QString::fromUtf8(sql));
        ASSERT_EQ(out.size(), 1);
        // Section -1 is the text after the last blank, which drops the padding: `sp_USETUP_select
        // 5` gives `5`.
        const QString id = QString::fromUtf8(sql).section(QLatin1Char(' '), -1);
        EXPECT_TRUE(out[0].contains(QStringLiteral("v.userid = ") + id)) << out[0].toStdString();
    }
}

// An identifier starts with an ASCII letter or an underscore, so `1a` and the accented `évek`
// fail, as does the empty name. `2024` passes as a year because that kind takes digits, and one
// other character, as in `20x4`, is enough to refuse it.
TEST(Dialect, NamesForDdlAreChecked)
{
    struct NameCase {
        const char *name;
        NameKind kind;
        bool ok;
    };
    const NameCase cases[] = {
        {"vw_naplofej2024", NameKind::Identifier, true}, {"_x1", NameKind::Identifier, true},
        {"2024", NameKind::Year, true},                  {"1a", NameKind::Identifier, false},
        {"a b", NameKind::Identifier, false},            {"a]--", NameKind::Identifier, false},
        {"a\"b", NameKind::Identifier, false},           {"évek", NameKind::Identifier, false},
        {"", NameKind::Identifier, false},               {"20x4", NameKind::Year, false},
        {"2024;drop", NameKind::Year, false},
    };
    for (const NameCase &c : cases)
        EXPECT_EQ(checkName(QString::fromUtf8(c.name), c.kind).ok(), c.ok) << c.name;
    QString quoted;
    ASSERT_TRUE(quotedName(sqliteDialect(), QStringLiteral("evek"), quoted).ok());
    EXPECT_EQ(quoted, QStringLiteral("\"evek\""));
    // A name with a bracket is refused outright, not escaped and let through.
    EXPECT_FALSE(quotedName(sqlServerDialect(), QStringLiteral("x];drop table y--"), quoted).ok());
}

}  // namespace
}  // namespace tav::db
