/*
 * Runs statements end to end against temporary SQLite databases: marker values are bound, the
 * statement is sent, and rows come back as result sets with typed fields. The tests follow values
 * in and out through each column type, and check what a failure reports and leaves behind. They
 * also cover large and empty results, the placing of results in a scope, and the catalogue
 * queries. Tables are often prepared through the test database itself, so that the connection
 * under test does just the step being checked.
 */
#include "db/catalogue.h"
#include "db/dialect.h"
#include "db/statement.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace tav::db {
namespace {

// The error text for an assertion message. A status that is ok gives an empty string, so its error
// is not asked for.
std::string why(const Status &st)
{
    return st.ok() ? std::string() : st.error().text().toStdString();
}

// `row` counts from 0, and `column` must be a column of the set, as its index goes straight to the
// store.
Value cell(const ResultSet &set, int row, const QString &column)
{
    return set.store()->value(row, set.fieldIndex(column));
}

// `bound` and `read` are separate because a value can come back in another form: text padded to
// the field's width, a decimal with the column's number of places, a bigint as a Numeric.
struct TypeCase {
    const char *declared;
    Value bound;
    Type type;
    int width;
    int decimals;
    Value read;
};

// Each case makes a one-column table of the declared type, inserts through a marker, selects the
// value back and checks the field's description before the value.
TEST(Statement, EveryColumnTypeRoundTripsWithItsFieldType)
{
    // The accented letter takes two bytes in UTF-8, so this text is over 140,000 bytes long. The
    // different ending shows whether the tail arrived.
    const QString longText = QString(70000, QChar(u'ő')) + QStringLiteral("vége");
    // Stepping by 7 runs through all 256 byte values before repeating, zero included, so a shifted
    // piece or a stop at a zero byte shows up.
    QByteArray blob(300000, '\0');
    for (int i = 0; i < blob.size(); ++i)
        blob[i] = char(i * 7);
    const Decimal amount = *Decimal::parse(QStringLiteral("1234.56"));
    const Decimal money = *Decimal::parse(QStringLiteral("99999999.9999"));
    // The time part is in milliseconds since midnight: 13:14:15.123 is 47,655,123.
    const DateTime stamp = DateTime::fromParts(Date::fromYmd(2024, 2, 29), ((13 * 60 + 14) * 60 + 15) * 1000 + 123);
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through floating point
    // would be caught. varchar(300) becomes a Memo and is therefore not padded, unlike
    // varchar(10), where `abc` gains seven blanks. The short binary value is given its length,
    // since it begins with a zero byte that would end a plain C string.
    const TypeCase cases[] = {
        {"varchar(10)", Value::character(QStringLiteral("abc")), Type::Character, 10, 0,
         Value::character(QStringLiteral("abc       "))},
        {"char(5)", Value::character(QStringLiteral("x")), Type::Character, 5, 0, Value::character(QStringLiteral("x    "))},
        {"nvarchar(12)", Value::character(QStringLiteral("árvíztűrő")), Type::Character, 12, 0,
         Value::character(QStringLiteral("árvíztűrő   "))},
        {"varchar(300)", Value::character(QStringLiteral("hosszú")), Type::Memo, 4, 0, Value::memo(QStringLiteral("hosszú"))},
        {"text", Value::memo(longText), Type::Memo, 4, 0, Value::memo(longText)},
        {"decimal(12,2)", Value::number(amount), Type::Numeric, 12, 2, Value::number(amount)},
        {"numeric(10,3)", Value::number(*Decimal::parse(QStringLiteral("1.5"))), Type::Numeric, 10, 3,
         Value::number(*Decimal::parse(QStringLiteral("1.500")))},
        {"money", Value::currency(money), Type::Currency, 8, 0, Value::currency(money)},
        {"money", Value::currency(*Decimal::parse(QStringLiteral("0.1"))), Type::Currency, 8, 0,
         Value::currency(*Decimal::parse(QStringLiteral("0.1000")))},
        {"int", Value::integer(42), Type::Integer, 4, 0, Value::integer(42)},
        {"int", Value::null(), Type::Integer, 4, 0, Value::null()},
        {"bigint", Value::integer(9007199254740993), Type::Numeric, 20, 0, Value::number(Decimal::fromInt(9007199254740993))},
        {"bit", Value::logical(true), Type::Logical, 1, 0, Value::logical(true)},
        {"bit", Value::logical(false), Type::Logical, 1, 0, Value::logical(false)},
        {"date", Value::date(Date::fromYmd(2024, 2, 29)), Type::Date, 8, 0, Value::date(Date::fromYmd(2024, 2, 29))},
        {"datetime", Value::dateTime(stamp), Type::DateTime, 8, 0, Value::dateTime(stamp)},
        {"float", Value::floating(2.5), Type::Float, 20, 6, Value::floating(2.5)},
        {"image", Value::binary(blob), Type::Blob, 4, 0, Value::binary(blob)},
        {"varbinary(20)", Value::binary(QByteArray("\x00\x01\xff", 3)), Type::Blob, 4, 0,
         Value::binary(QByteArray("\x00\x01\xff", 3))},
    };
    test::TestDatabase db;
    Connection c = db.connect();
    int n = 0;
    for (const TypeCase &tc : cases) {
        SCOPED_TRACE(tc.declared);
        // The cases share one database, so each needs a table name of its own, from t1 on.
        const QString table = QStringLiteral("t%1").arg(++n);
        // A column type cannot be a parameter, so it is put into the statement text; the value in
        // the insert below is bound.
        ASSERT_TRUE(execute(c, QStringLiteral("create table %1 (c %2)").arg(table, QLatin1String(tc.declared)), NoParameters()).ok());
        const Status ins = execute(c, QStringLiteral("insert into %1 (c) values (?v)").arg(table),
                                   MapResolver{{QStringLiteral("v"), tc.bound}});
        ASSERT_TRUE(ins.ok()) << why(ins);
        StatementResults r;
        const Status sel = execute(c, QStringLiteral("select c from %1").arg(table), NoParameters(), r, QStringLiteral("res"));
        ASSERT_TRUE(sel.ok()) << why(sel);
        // Checked with ASSERT because the next line reads the first set.
        ASSERT_EQ(r.sets.size(), 1);
        const ResultSet &set = *r.sets[0];
        EXPECT_EQ(set.name(), QStringLiteral("res"));
        ASSERT_EQ(set.fieldCount(), 1);
        const Field &f = set.fields()[0];
        EXPECT_EQ(f.type, tc.type);
        EXPECT_EQ(f.width, tc.width);
        EXPECT_EQ(f.decimals, tc.decimals);
        ASSERT_EQ(set.recCount(), 1);
        const Value &got = cell(set, 0, QStringLiteral("c"));
        // Cut to 80 characters, so that a mismatch in the 70,000-character text stays readable.
        EXPECT_EQ(got, tc.read) << got.toDisplayString().left(80).toStdString();
    }
}

TEST(Statement, DecimalsReadExactlyInWhateverFormTheDatabaseKeepsThem)
{
    // Plain digits are read straight from the driver's text; an exponent, a
    // comma or more digits than 64 bits hold take the general parse.
    struct Case {
        // Goes into the insert as an SQL literal. The quotes in `'1,5'` are part of it and make
        // that one value text.
        const char *stored;
        // fromUnits() takes the number multiplied by 10^4 here: -123.25 is -1232500 units.
        Decimal number;  // read into decimal(24,4)
    };
    // The Int128 factors are needed because products such as 123456789012345678 * 10000 exceed 64
    // bits. 1e20 is built from smaller factors, as it would not fit a 64-bit literal.
    const Case cases[] = {
        {"0", Decimal::fromUnits(0, 4)},
        {"7", Decimal::fromUnits(70000, 4)},
        {"-0.5", Decimal::fromUnits(-5000, 4)},
        {"-123.25", Decimal::fromUnits(-1232500, 4)},
        {"99999999999999", Decimal::fromUnits(Int128(99999999999999) * 10000, 4)},
        {"123456789012345678", Decimal::fromUnits(Int128(123456789012345678) * 10000, 4)},
        {"1234567890123456789", Decimal::fromUnits(Int128(1234567890123456789) * 10000, 4)},
        {"-1234567890123456789", Decimal::fromUnits(-Int128(1234567890123456789) * 10000, 4)},
        {"1e20", Decimal::fromUnits(Int128(100000000000000000) * 1000 * 10000, 4)},
        {"'1,5'", Decimal::fromUnits(15000, 4)},
    };
    test::TestDatabase db;
    QString fill = QStringLiteral("create table d (k int, n decimal(24,4), m money);");
    // `%2` stands twice, so both columns store the same literal. `k` holds the case's index, and
    // ordering by it later makes row i belong to case i.
    for (int i = 0; i < int(std::size(cases)); ++i)
        fill += QStringLiteral("insert into d values (%1, %2, %2);").arg(i).arg(QLatin1String(cases[i].stored));
    db.sqlite(fill);
    Connection c = db.connect();
    StatementResults r;
    ASSERT_TRUE(execute(c, QStringLiteral("select n, m from d order by k"), NoParameters(), r).ok());
    ASSERT_EQ(r.sets.size(), 1);
    ASSERT_EQ(r.sets[0]->recCount(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].stored);
        EXPECT_EQ(cell(*r.sets[0], i, QStringLiteral("n")), Value::number(cases[i].number));
        // Money also has four decimals, so the same expected number serves both columns.
        EXPECT_EQ(cell(*r.sets[0], i, QStringLiteral("m")), Value::currency(cases[i].number));
    }
}

TEST(Statement, MarkerValuesNeverBecomeStatementText)
{
    test::TestDatabase db;
    db.sqlite(QStringLiteral("create table u (id int, nev varchar(60), kelt date)"));
    Connection c = db.connect();
    // Pasted into the statement, the quote and parenthesis would end the insert and the drop would
    // run. The select below finds the table still there and the text unchanged.
    const QString hostile = QStringLiteral("O'Brien'); drop table u; --");
    // The keys differ from the markers in case and qualifier: `?RES.ID` finds `res.id`, and
    // `?m.NEV` finds `nev`.
    const MapResolver values{{QStringLiteral("nev"), Value::character(hostile)},
                             {QStringLiteral("res.id"), Value::integer(7)},
                             {QStringLiteral("kelt"), Value::date(Date::fromYmd(2026, 12, 27))}};
    // A '?' inside a literal and inside a comment is no marker.
    const Status ins = execute(c, QStringLiteral("insert into u (id, nev, kelt) /* ?nope */ values (?RES.ID, ?m.NEV, ?kelt) -- ?no"),
                               values);
    ASSERT_TRUE(ins.ok()) << why(ins);
    StatementResults r;
    ASSERT_TRUE(execute(c, QStringLiteral("select id, nev, '?x' as q, 1 as [odd?name] from u where nev = ?nev and kelt = ?kelt"),
                        values, r)
                    .ok());
    ASSERT_EQ(r.sets.size(), 1);
    ASSERT_EQ(r.sets[0]->recCount(), 1);
    EXPECT_EQ(cell(*r.sets[0], 0, QStringLiteral("id")), Value::integer(7));
    // Trimmed because the value comes back padded to the column's 60 characters.
    EXPECT_EQ(text::rtrim(cell(*r.sets[0], 0, QStringLiteral("nev")).text()), hostile);
    EXPECT_EQ(text::rtrim(cell(*r.sets[0], 0, QStringLiteral("q")).text()), QStringLiteral("?x"));
}

TEST(Statement, TrailingBlanksOfTextParametersDoNotStopAMatch)
{
    // A character field's value is blank-padded; SQL Server ignores the
    // blanks when comparing, and the SQLite dialect drops them.
    test::TestDatabase db;
    // `nocase` lets `gazda` match `Gazda`. SQLite folds ASCII letters only, so the accented letter
    // has the same case in both texts.
    db.sqlite(QStringLiteral("create table users (usernev varchar(40) collate nocase); insert into users values ('Gazda Béla')"));
    Connection c = db.connect();
    StatementResults r;
    ASSERT_TRUE(execute(c, QStringLiteral("select * from users where usernev= ?mi"),
                        MapResolver{{QStringLiteral("mi"), Value::character(QStringLiteral("gazda béla     "))}}, r)
                    .ok());
    EXPECT_EQ(r.sets[0]->recCount(), 1);
    ASSERT_TRUE(execute(c, QStringLiteral("update users set usernev = usernev where usernev = ?mi"),
                        MapResolver{{QStringLiteral("mi"), Value::character(QStringLiteral("Gazda Béla  "))}}, r)
                    .ok());
    // `r` still held the select's set before this call, so an empty list shows that results are
    // cleared for each run. An update reports its row count instead.
    EXPECT_TRUE(r.sets.isEmpty());
    EXPECT_EQ(r.rowsAffected, 1);
}

TEST(Statement, UnresolvedMarkerRunsNothing)
{
    test::TestDatabase db;
    // The table exists and fits the insert, so if the call were sent in spite of the missing
    // value, the count at the end could show it.
    db.sqlite(QStringLiteral("create table history (histid integer primary key, userid int, tablaid int, rekordid int, "
                             "mikor datetime, esemeny char(1))"));
    Connection c = db.connect();
    const Status st = execute(c, QStringLiteral("exec sp_history_insert ?useridm, 1, 2, J"), NoParameters());
    ASSERT_FALSE(st.ok());
    EXPECT_TRUE(st.error().summary().contains(QStringLiteral("?useridm")));
    // The error carries the statement as the caller wrote it, not the insert that the SQLite
    // dialect makes of it.
    EXPECT_EQ(st.error().statement(), QStringLiteral("exec sp_history_insert ?useridm, 1, 2, J"));
    StatementResults r;
    ASSERT_TRUE(execute(c, QStringLiteral("select count(*) as n from history"), NoParameters(), r).ok());
    EXPECT_EQ(cell(*r.sets[0], 0, QStringLiteral("n")), Value::integer(0));
}

TEST(Statement, AccentedColumnNamesReadAsWritten)
{
    test::TestDatabase db;
    Connection c = db.connect();
    StatementResults r;
    // The accented names are longer in UTF-8 bytes than in characters, so a mixed-up length would
    // cut them or add to them. The short `a` after them would show leftovers of a longer name.
    ASSERT_TRUE(execute(c, QStringLiteral("select 'J' as esemény, 7 as azonosító, 1 as a"), NoParameters(), r).ok());
    ASSERT_EQ(r.sets.size(), 1);
    QStringList names;
    for (const Field &f : r.sets[0]->fields())
        names << f.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("esemény"), QStringLiteral("azonosító"), QStringLiteral("a")}));
}

TEST(Statement, SyntaxErrorIsPermanent)
{
    test::TestDatabase db;
    Connection c = db.connect();
    const Status st = execute(c, QStringLiteral("selec 1"), NoParameters());
    ASSERT_FALSE(st.ok());
    EXPECT_FALSE(st.error().sqlState().isEmpty());
    // The error is reported at the Execute stage even though the text cannot be parsed. It is
    // permanent, since the same text would fail each time.
    EXPECT_EQ(st.error().stage(), Stage::Execute);
    EXPECT_FALSE(st.error().isTransient());
    EXPECT_EQ(st.error().statement(), QStringLiteral("selec 1"));
}

TEST(Statement, DatabaseLockedByAnotherConnectionIsTransient)
{
    test::TestDatabase db;
    db.sqlite(QStringLiteral("create table t (a int)"));
    Connection c = db.connect();
    sqlite3 *holder = nullptr;
    ASSERT_EQ(sqlite3_open(db.file().toUtf8().constData(), &holder), SQLITE_OK);
    // An exclusive transaction also shuts out readers, so the select below has to fail like the
    // insert. It is held through the SQLite library directly, apart from the connection under
    // test.
    ASSERT_EQ(sqlite3_exec(holder, "begin exclusive; insert into t values (1);", nullptr, nullptr, nullptr), SQLITE_OK);
    for (const char *sql : {"insert into t values (2)", "select * from t"}) {
        const Status st = execute(c, QString::fromUtf8(sql), NoParameters());
        ASSERT_FALSE(st.ok()) << sql;
        EXPECT_TRUE(st.error().isTransient()) << sql << ": " << why(st);
    }
    // The rollback discards the holder's row and frees the lock. The insert after it shows that
    // the same connection goes on working once the cause is gone.
    sqlite3_exec(holder, "rollback;", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_TRUE(execute(c, QStringLiteral("insert into t values (2)"), NoParameters()).ok());
}

TEST(Statement, ClosedConnectionFailsWithoutSending)
{
    Connection c;
    const Status st = execute(c, QStringLiteral("select 1"), NoParameters());
    ASSERT_FALSE(st.ok());
    // Sending again on the same closed connection could not succeed, so this is not transient.
    EXPECT_FALSE(st.error().isTransient());
}

TEST(Statement, ResultsReplaceTheSetOfTheSameNameInTheScope)
{
    test::TestDatabase db;
    db.sqlite(QStringLiteral("create table t (a int); insert into t values (1), (2), (3)"));
    Connection c = db.connect();
    DataScope scope;
    // A second set, there to show that replacing `res` leaves the others alone.
    scope.create(QStringLiteral("other"), {});
    ASSERT_TRUE(executeInto(c, QStringLiteral("select a from t"), NoParameters(), scope, QStringLiteral("res")).ok());
    // Stored as `res` and looked up as `RES`: aliases ignore case.
    const std::shared_ptr<ResultSet> first = scope.set(QStringLiteral("RES"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->recCount(), 3);
    // executeInto() also makes the new set the current one.
    EXPECT_EQ(scope.currentAlias().toLower(), QStringLiteral("res"));

    ASSERT_TRUE(executeInto(c, QStringLiteral("select a from t where a > 2"), NoParameters(), scope, QStringLiteral("res")).ok());
    EXPECT_EQ(scope.set(QStringLiteral("res"))->recCount(), 1);
    // Still `other` and `res`: the second result took the place of the first and was not added
    // beside it.
    EXPECT_EQ(scope.aliases().size(), 2);

    // A failed statement leaves the scope as it was.
    EXPECT_FALSE(executeInto(c, QStringLiteral("select nope from t"), NoParameters(), scope, QStringLiteral("res")).ok());
    EXPECT_EQ(scope.set(QStringLiteral("res"))->recCount(), 1);

    // An alias cannot contain a blank. The statement itself is valid, so the name is what fails,
    // and a retry would not help.
    const Status badName = executeInto(c, QStringLiteral("select a from t"), NoParameters(), scope, QStringLiteral("két szó"));
    ASSERT_FALSE(badName.ok());
    EXPECT_FALSE(badName.error().isTransient());
}

// The counts sit just below, on and above 8, 264 and 520, where one block ends and the next
// begins: 8 rows first, then 256 at a time. An error at such an edge would lose, repeat or reorder
// rows.
TEST(Statement, BlockFetchReadsEveryRowInOrder)
{
    test::TestDatabase db;
    // The recursive query counts from 1 to 1000, so row i holds i and the text `r` followed by i,
    // and the expected content can be worked out from the row's position.
    db.sqlite(QStringLiteral("create table t (a int, b varchar(8)); "
                             "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000) "
                             "insert into t select i, 'r' || i from n"));
    Connection c = db.connect();
    // Around the ends of the first, small block and of the full ones after it.
    for (const int rows : {0, 1, 7, 8, 9, 263, 264, 265, 520, 1000}) {
        SCOPED_TRACE(rows);
        StatementResults r;
        ASSERT_TRUE(execute(c, QStringLiteral("select a, b from t where a <= ?n order by a"),
                            MapResolver{{QStringLiteral("n"), Value::integer(rows)}}, r)
                        .ok());
        const ResultSet &set = *r.sets[0];
        // With 0 rows there is still a result set, one with columns but no records.
        ASSERT_EQ(set.recCount(), rows);
        for (int i = 0; i < rows; ++i) {
            // Rows count from 0 and values from 1. The first mismatch stops the test, so one slip
            // does not report hundreds of rows.
            ASSERT_EQ(cell(set, i, QStringLiteral("a")), Value::integer(i + 1)) << i;
            ASSERT_EQ(text::rtrim(cell(set, i, QStringLiteral("b")).text()), QStringLiteral("r%1").arg(i + 1)) << i;
        }
    }
}

TEST(Catalogue, TablesColumnsAndLastInsertId)
{
    test::TestDatabase db;
    // The columns differ in type, width, scale and nullability, so each part of a column's
    // description is read from at least one of them.
    db.sqlite(QStringLiteral("create table szamla (id integer primary key autoincrement, nev varchar(30) not null, "
                             "osszeg decimal(12,2), dij money, megj text)"));
    Connection c = db.connect();
    QStringList tables;
    ASSERT_TRUE(listTables(c, tables).ok());
    EXPECT_TRUE(tables.contains(QStringLiteral("szamla")));

    FieldList fields;
    ASSERT_TRUE(listColumns(c, QStringLiteral("szamla"), fields).ok());
    // Checked with ASSERT since the lines below index up to field 4.
    ASSERT_EQ(fields.size(), 5);
    EXPECT_EQ(fields[0].type, Type::Integer);
    EXPECT_EQ(fields[1].type, Type::Character);
    EXPECT_EQ(fields[1].width, 30);
    EXPECT_FALSE(fields[1].nullable);
    EXPECT_EQ(fields[2].type, Type::Numeric);
    EXPECT_EQ(fields[2].width, 12);
    EXPECT_EQ(fields[2].decimals, 2);
    EXPECT_TRUE(fields[2].nullable);
    EXPECT_EQ(fields[3].type, Type::Currency);
    EXPECT_EQ(fields[4].type, Type::Memo);

    ASSERT_TRUE(execute(c, QStringLiteral("insert into szamla (nev) values ('a')"), NoParameters()).ok());
    ASSERT_TRUE(execute(c, QStringLiteral("insert into szamla (nev) values ('b')"), NoParameters()).ok());
    std::int64_t id = 0;
    ASSERT_TRUE(lastInsertId(c, id).ok());
    // The table was empty, so the automatic ids are 1 for `a` and 2 for `b`; the later one is
    // returned.
    EXPECT_EQ(id, 2);

    // A table name with a quote in it must produce an error, not an empty column list.
    EXPECT_FALSE(listColumns(c, QStringLiteral("x\"; drop table szamla; --"), fields).ok());
}

}  // namespace
}  // namespace tav::db
