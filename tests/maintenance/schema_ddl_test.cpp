// The update's DDL texts of both dialects, built from described fields.

#include "db/schema_ddl.h"
#include "maintenance/strukfel.h"

#include <gtest/gtest.h>

namespace tav {
namespace {

// Arguments follow the row's order: type name, longest length, whether a length is written, and
// the code that decides about decimals. In the cases below, "5" and "C" bring decimals and "1"
// does not.
sqltype_row type(const char *name, int hossz, bool withLength, const char *skod)
{
    return {QString::fromLatin1(name), hossz, withLength, QString::fromLatin1(skod)};
}

// Describes one field of the table partner. The defaults stand for a plain, nullable, stored field
// without a default value; kezelfunk "C" together with an ertekmezo makes it a computed one.
mlt_row field(const char *name, int len, int dec = 0, const char *kezelfunk = "", const char *sqlnull = "",
              const char *sqldefault = "", const char *ertekmezo = "")
{
    mlt_row f;
    f.strunev = QStringLiteral("partner");
    f.field_name = QString::fromLatin1(name);
    f.field_len = len;
    f.field_dec = dec;
    f.kezelfunk = QString::fromLatin1(kezelfunk);
    f.sqlnull = QString::fromLatin1(sqlnull);
    f.sqldefault = QString::fromLatin1(sqldefault);
    f.ertekmezo = QString::fromLatin1(ertekmezo);
    return f;
}

TEST(TypeKonv, WritesTheTypeOfTheCodeWithLengthAndDecimalsAsTheTypeRowSays)
{
    // An empty type stands for a code that has no type row. The wanted texts are compared whole,
    // blanks included.
    struct Case {
        const char *what;
        mlt_row field;
        std::optional<sqltype_row> type;
        const char *sqlServer;
        const char *sqlite;
    } cases[] = {
        {"no length", field("db", 4), type("int", 0, false, ""), "INT", "INT"},
        {"length", field("nev", 40), type("varchar", 254, true, "1"), "VARCHAR (40)", "VARCHAR (40)"},
        {"decimals with 5", field("ertek", 12, 2), type("decimal", 38, true, "5"), "DECIMAL (12,2)", "DECIMAL (12,2)"},
        {"decimals with C", field("ar", 10, 4), type(" numeric ", 38, true, "C"), "NUMERIC (10,4)", "NUMERIC (10,4)"},
        {"cut to the type's longest", field("megj", 9000), type("varchar", 8000, true, "1"), "VARCHAR (8000)",
         "VARCHAR (8000)"},
        {"unknown code", field("x", 4), std::nullopt, "", ""},
        {"computed", field("ossz", 12, 2, "C", "", "", "ertek * 2\r\n"), type("decimal", 38, true, "5"),
         " As ertek * 2", " GENERATED ALWAYS AS (ertek * 2) VIRTUAL"},
        {"computed without expression takes its type", field("ossz", 12, 2, "C"), type("decimal", 38, true, "5"),
         "DECIMAL (12,2)", "DECIMAL (12,2)"},
    };
    // Both dialects write stored types alike: 9000 against a longest of 8000 gives VARCHAR (8000),
    // and " numeric " is trimmed and put in capitals. They part only for a computed field, whose
    // expression loses its closing line break. With "C" but no expression the field falls back to
    // its ordinary type.
    for (const Case &c : cases) {
        EXPECT_EQ(type_konv(c.field, c.type, db::sqlServerDdl()).toStdString(), c.sqlServer) << c.what;
        EXPECT_EQ(type_konv(c.field, c.type, db::sqliteDdl()).toStdString(), c.sqlite) << c.what;
    }
}

TEST(NullDefault, WritesNullnessAndANamedDefaultConstraint)
{
    // The computed row asks for N, yet both dialects must give an empty clause, as nullness is not
    // written for a computed column.
    struct Case {
        mlt_row field;
        const char *sqlServer;
        const char *sqlite;
    } cases[] = {
        {field("nev", 40, 0, "", "N"), " NOT NULL ", " NOT NULL"},
        {field("nev", 40), " NULL ", " NULL"},
        {field("felvitt", 0, 0, "", "", "getdate()"), " NULL CONSTRAINT [DF_partner_felvitt]  DEFAULT (getdate())",
         " NULL CONSTRAINT \"DF_partner_felvitt\" DEFAULT (getdate())"},
        {field("ossz", 12, 2, "C", "N", "", "ertek*2"), "", ""},
    };
    for (const Case &c : cases) {
        QString server, lite;
        // The table name comes with a trailing blank, which must not get into the constraint: the
        // wanted name is DF_partner_felvitt.
        ASSERT_TRUE(null_default(QStringLiteral("partner "), c.field, db::sqlServerDdl(), server).ok());
        ASSERT_TRUE(null_default(QStringLiteral("partner "), c.field, db::sqliteDdl(), lite).ok());
        EXPECT_EQ(server.toStdString(), c.sqlServer);
        EXPECT_EQ(lite.toStdString(), c.sqlite);
    }
    QString clause;
    // A closing bracket in the table name would end the quoted constraint name early, so it is
    // refused. The default 0 is needed here, since without a default no name is written.
    EXPECT_FALSE(null_default(QStringLiteral("par]tner"), field("x", 1, 0, "", "", "0"), db::sqlServerDdl(), clause).ok());
}

// The values of a ColumnSpec are name, type, identity, computed expression, not null and default.
// The three columns cover an identity, a required text and a computed column; the last is left out
// of the created table in both dialects.
db::TableSpec partnerTable(bool withIdentity)
{
    db::TableSpec t;
    t.name = QStringLiteral("partner");
    if (withIdentity)
        t.columns << db::ColumnSpec{QStringLiteral("partnerid"), QStringLiteral("INT"), true, {}, false, {}};
    t.columns << db::ColumnSpec{QStringLiteral("nev"), QStringLiteral("VARCHAR (40)"), false, {}, true, {}};
    t.columns << db::ColumnSpec{QStringLiteral("ossz"), {}, false, QStringLiteral("ertek*2"), false, {}};
    return t;
}

TEST(CreateTable, SqlServerGetsTheKeyAndFilegroupAndNoStrayComma)
{
    QString sql;
    db::TableSpec withKey = partnerTable(true);
    // With the flag off, both the key and the table go to DOKUMENT. The second table below keeps
    // the default and gets no ON clause.
    withKey.primaryFilegroup = false;
    ASSERT_TRUE(db::sqlServerDdl().createTable(withKey, sql).ok());
    // The identity column is NOT NULL although its spec does not ask for it, because it carries
    // the primary key. The computed ossz is missing from the text.
    EXPECT_EQ(sql.toStdString(),
              "create table [partner]\r\n([partnerid] INT IDENTITY(1,1) NOT NULL,\r\n[nev] VARCHAR (40) NOT NULL ,\r\n"
              " CONSTRAINT [PK_partner] PRIMARY KEY CLUSTERED\r\n(\t[partnerid] ASC) WITH (PAD_INDEX  = OFF, "
              "IGNORE_DUP_KEY = OFF) ON [DOKUMENT]) ON [DOKUMENT]\r\n");
    // A computed last field without identity used to leave ",)" behind.
    ASSERT_TRUE(db::sqlServerDdl().createTable(partnerTable(false), sql).ok());
    EXPECT_EQ(sql.toStdString(), "create table [partner]\r\n([nev] VARCHAR (40) NOT NULL )\r\n");
}

TEST(CreateTable, SqliteMakesTheIdentityTheRowidAndComparesTextWithoutCase)
{
    QString sql;
    ASSERT_TRUE(db::sqliteDdl().createTable(partnerTable(true), sql).ok());
    // SQLite allows AUTOINCREMENT only on a column typed exactly INTEGER PRIMARY KEY, so the INT
    // of the spec is replaced. NOCASE then makes comparisons of nev ignore the case of ASCII
    // letters.
    EXPECT_EQ(sql.toStdString(), "create table \"partner\"\r\n(\"partnerid\" INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
                                 "\"nev\" VARCHAR (40) COLLATE NOCASE NOT NULL)\r\n");
}

TEST(SchemaDdl, IndexesTriggersAndWideningPerDialect)
{
    // The values are table, index name, column list and unique. The list is one text, so it can
    // carry a direction such as desc.
    const db::IndexSpec index{QStringLiteral("partner"), QStringLiteral("nev"), QStringLiteral("nev, varos desc"), true};
    QString sql;
    ASSERT_TRUE(db::sqlServerDdl().dropIndex(index, sql).ok());
    EXPECT_EQ(sql.toStdString(), "drop index [nev] ON [dbo].[partner] WITH ( ONLINE = OFF )");
    ASSERT_TRUE(db::sqlServerDdl().createIndex(index, sql).ok());
    EXPECT_EQ(sql.toStdString(), "CREATE UNIQUE NONCLUSTERED INDEX [nev] ON [dbo].[partner] (nev, varos desc) WITH "
                                 "(PAD_INDEX  = OFF, SORT_IN_TEMPDB = OFF, DROP_EXISTING = OFF, IGNORE_DUP_KEY = OFF, "
                                 "ONLINE = OFF) ON [PRIMARY]");
    // Index names are database-wide in SQLite.
    ASSERT_TRUE(db::sqliteDdl().createIndex(index, sql).ok());
    // The table name is put in front, so nev of partner becomes partner_nev and cannot clash with
    // a nev index of another table. Dropping has to build the same name.
    EXPECT_EQ(sql.toStdString(), "CREATE UNIQUE INDEX \"partner_nev\" ON \"partner\" (nev, varos desc)");
    ASSERT_TRUE(db::sqliteDdl().dropIndex(index, sql).ok());
    EXPECT_EQ(sql.toStdString(), "DROP INDEX IF EXISTS \"partner_nev\"");
    // The column list goes into the statement unquoted, so a text that would close the bracket and
    // start another statement is refused.
    EXPECT_FALSE(db::sqliteDdl().createIndex({QStringLiteral("partner"), QStringLiteral("x"),
                                              QStringLiteral("nev); drop table users; --"), false},
                                             sql)
                     .ok());

    ASSERT_TRUE(db::sqlServerDdl().dropObject(db::ObjectKind::Trigger, QStringLiteral("tr_partner"), sql).ok());
    EXPECT_EQ(sql.toStdString(), "drop trigger [dbo].[tr_partner]");
    ASSERT_TRUE(db::sqliteDdl().dropObject(db::ObjectKind::View, QStringLiteral("vw_2025_ns01"), sql).ok());
    EXPECT_EQ(sql.toStdString(), "DROP VIEW IF EXISTS \"vw_2025_ns01\"");
    EXPECT_FALSE(db::sqlServerDdl().dropObject(db::ObjectKind::View, QStringLiteral("vw_2025_ns0'1"), sql).ok());

    QStringList names, statements;
    ASSERT_TRUE(db::sqlServerDdl().changeStampTriggers(QStringLiteral("partner"), names, statements).ok());
    // One SQL Server trigger covers all three events; joining the list with a bar would reveal a
    // second statement. The table name is stored in capitals in tablanev.
    EXPECT_EQ(statements.join(QLatin1Char('|')).toStdString(),
              "create TRIGGER [dbo].[tr_tablak_time_partner] ON [dbo].[partner] FOR INSERT, UPDATE, DELETE AS  update "
              "tablak set valtozott=getdate() where tablanev='PARTNER'");
    ASSERT_TRUE(db::sqliteDdl().changeStampTriggers(QStringLiteral("partner"), names, statements).ok());
    // A SQLite trigger fires on a single event, so the same stamp takes three triggers, told apart
    // by the ending of their names.
    EXPECT_EQ(names.join(QLatin1Char(',')).toStdString(),
              "tr_tablak_time_partner_insert,tr_tablak_time_partner_update,tr_tablak_time_partner_delete");

    // ALTER COLUMN takes no default constraint.
    const db::ColumnSpec nev{QStringLiteral("nev"), QStringLiteral("VARCHAR (60)"), false, {}, false, QStringLiteral("''")};
    ASSERT_TRUE(db::sqlServerDdl().widenColumn(QStringLiteral("partner"), nev, sql).ok());
    EXPECT_EQ(sql.toStdString(), "alter table [partner] alter column [nev] VARCHAR (60) NULL \r\n");
}

// SQLite can add a column in place when its default is a constant, but not for an expression.
// Brackets alone do not decide it: (-1.5) is still a number, while ((0)+1) has to be computed and
// calls for a rebuild.
TEST(SchemaDdl, SqliteRebuildsOnlyForADefaultThatIsNotAConstant)
{
    struct Case {
        const char *defaultExpr;
        bool rebuild;
    } cases[] = {{"", false}, {"0", false}, {"(-1.5)", false}, {"'N'", false}, {"N'x'", false},
                 {"getdate()", true}, {"((0)+1)", true}};
    for (const Case &c : cases) {
        const db::ColumnSpec column{QStringLiteral("x"), QStringLiteral("INT"), false, {},
                                    false, QString::fromLatin1(c.defaultExpr)};
        EXPECT_EQ(db::sqliteDdl().addNeedsRebuild(column), c.rebuild) << c.defaultExpr;
        // SQL Server takes each of these defaults in place, so none may ask for a rebuild.
        EXPECT_FALSE(db::sqlServerDdl().addNeedsRebuild(column));
    }
}

TEST(SchemaDdl, ReplacesTheTypeOfOneDefinitionKeepingItsConstraints)
{
    QStringList definitions{QStringLiteral("\"partnerid\" INTEGER PRIMARY KEY AUTOINCREMENT"),
                            QStringLiteral("\"nev\" VARCHAR (10) COLLATE NOCASE NOT NULL"),
                            QStringLiteral("varos varchar(20)")};
    // The name is matched without regard to case, and quoted or bare. Only the type with its
    // length is swapped: VARCHAR (10) becomes VARCHAR (40), and COLLATE NOCASE NOT NULL after it
    // stays.
    EXPECT_TRUE(db::replaceDefinitionType(definitions, QStringLiteral("NEV"), QStringLiteral("VARCHAR (40)")));
    EXPECT_TRUE(db::replaceDefinitionType(definitions, QStringLiteral("varos"), QStringLiteral("VARCHAR (30)")));
    // A column that is not among the definitions gives false.
    EXPECT_FALSE(db::replaceDefinitionType(definitions, QStringLiteral("irsz"), QStringLiteral("CHAR (4)")));
    EXPECT_EQ(definitions[1].toStdString(), "\"nev\" VARCHAR (40) COLLATE NOCASE NOT NULL");
    EXPECT_EQ(definitions[2].toStdString(), "varos VARCHAR (30)");
}

}  // namespace
}  // namespace tav
