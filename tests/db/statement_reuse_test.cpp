// A select sent again runs from the statement prepared the first time. These
// tests change what it reads between two runs, the ways a schema changes
// under a running program, and check that the second run reads the table as
// it now is. The other connection has no busy timeout: a kept statement
// still holding its read lock would make its change fail at once.

#include "db/statement.h"
#include "db/transaction.h"
#include "test_database.h"

#include <gtest/gtest.h>

namespace tav::db {
namespace {

std::string why(const Status &st)
{
    return st.ok() ? std::string() : st.error().text().toStdString();
}

// The one row of `sql` with ?id bound, as "name=value" pairs in column order
// (text trimmed); the widths of the text columns after a '/'.
QString rowOf(Connection &c, const QString &sql, int id)
{
    StatementResults r;
    const Status st = execute(c, sql, MapResolver{{QStringLiteral("id"), Value::integer(id)}}, r);
    if (!st)
        return QStringLiteral("error: ") + st.error().text();
    if (r.sets.size() != 1 || r.sets[0]->recCount() != 1)
        return QStringLiteral("no row");
    const ResultSet &set = *r.sets[0];
    QStringList cells;
    for (int col = 0; col < set.fields().size(); ++col) {
        const Field &f = set.fields()[col];
        const Value v = set.store()->value(0, col);
        const QString shown = v.isNull() ? QString() : v.isText() ? text::rtrim(v.text()) : v.toDisplayString().trimmed();
        QString cell = f.name + u'=' + shown;
        if (f.type == Type::Character)
            cell += u'/' + QString::number(f.width);
        cells << cell;
    }
    return cells.join(u' ');
}

const QString kById = QStringLiteral("select * from t where id=?id");

struct SchemaChange {
    const char *what;
    const char *before;  // the table and its rows
    const char *change;  // sent by another connection between the runs
    const char *firstRow;
    const char *secondRow;
};

TEST(KeptStatements, SeeTheSchemaAnotherConnectionChanged)
{
    const SchemaChange cases[] = {
        {"a column added", "create table t (id int, a varchar(4)); insert into t values (1, 'x');",
         "alter table t add column b varchar(6) default 'új'", "id=1 a=x/4", "id=1 a=x/4 b=új/6"},
        {"the table made again, its columns in another order",
         "create table t (id int, a varchar(4), b int); insert into t values (1, 'x', 7);",
         "drop table t; create table t (b int, id int, a varchar(4)); insert into t values (8, 1, 'y');",
         "id=1 a=x/4 b=7", "b=8 id=1 a=y/4"},
        {"a column widened by a rebuild", "create table t (id int, a varchar(4)); insert into t values (1, 'abcd');",
         "create table t2 (id int, a varchar(12)); insert into t2 select * from t; update t2 set a = 'abcdefghij';"
         "drop table t; alter table t2 rename to t;",
         "id=1 a=abcd/4", "id=1 a=abcdefghij/12"},
        {"a column dropped", "create table t (id int, a varchar(4), b varchar(4)); insert into t values (1, 'x', 'y');",
         "alter table t drop column a", "id=1 a=x/4 b=y/4", "id=1 b=y/4"},
    };
    for (const SchemaChange &c : cases) {
        SCOPED_TRACE(c.what);
        test::TestDatabase db;
        db.sqlite(QString::fromUtf8(c.before));
        Connection connection = db.connect();
        EXPECT_EQ(rowOf(connection, kById, 1), QString::fromUtf8(c.firstRow));
        EXPECT_EQ(rowOf(connection, kById, 1), QString::fromUtf8(c.firstRow));  // from the kept statement
        db.sqlite(QString::fromUtf8(c.change));
        EXPECT_EQ(rowOf(connection, kById, 1), QString::fromUtf8(c.secondRow));
    }
}

// Temporary tables are the connection's own: the schema version of the
// database does not change with them.
TEST(KeptStatements, SeeATemporaryTableMadeAgain)
{
    test::TestDatabase db;
    Connection c = db.connect();
    ASSERT_TRUE(execute(c, QStringLiteral("create temp table t (id int, a varchar(4))"), NoParameters()).ok());
    ASSERT_TRUE(execute(c, QStringLiteral("insert into t values (1, 'x')"), NoParameters()).ok());
    EXPECT_EQ(rowOf(c, kById, 1), QStringLiteral("id=1 a=x/4"));
    ASSERT_TRUE(execute(c, QStringLiteral("drop table t"), NoParameters()).ok());
    ASSERT_TRUE(execute(c, QStringLiteral("create temp table t (a varchar(6), id int)"), NoParameters()).ok());
    ASSERT_TRUE(execute(c, QStringLiteral("insert into t values ('y', 1)"), NoParameters()).ok());
    EXPECT_EQ(rowOf(c, kById, 1), QStringLiteral("a=y/6 id=1"));
}

// A rollback takes the schema's version back: a table made and read in the
// transaction, then made otherwise by another connection, has the version
// the rolled-back one had.
TEST(KeptStatements, SeeATableMadeAgainAfterARollback)
{
    test::TestDatabase db;
    Connection c = db.connect();
    {
        Transaction t(c);
        ASSERT_TRUE(execute(c, QStringLiteral("create table t (id int, a int)"), NoParameters()).ok());
        ASSERT_TRUE(execute(c, QStringLiteral("insert into t values (1, 5)"), NoParameters()).ok());
        EXPECT_EQ(rowOf(c, kById, 1), QStringLiteral("id=1 a=5"));
        ASSERT_TRUE(t.rollback().ok());
    }
    db.sqlite(QStringLiteral("create table t (id int, b varchar(3), c int); insert into t values (1, 'q', 2);"));
    EXPECT_EQ(rowOf(c, kById, 1), QStringLiteral("id=1 b=q/3 c=2"));
}

// A select reads in a transaction of its own only when none is open: in
// the caller's, it must neither commit nor end it.
TEST(KeptStatements, ASelectInTheCallersTransactionLeavesItOpen)
{
    test::TestDatabase db;
    db.sqlite(QStringLiteral("create table t (id int, a int)"));
    Connection c = db.connect();
    {
        Transaction t(c);
        ASSERT_TRUE(execute(c, QStringLiteral("insert into t values (1, 5)"), NoParameters()).ok());
        EXPECT_EQ(rowOf(c, kById, 1), QStringLiteral("id=1 a=5"));
        EXPECT_EQ(rowOf(c, kById, 1), QStringLiteral("id=1 a=5"));
        ASSERT_TRUE(execute(c, QStringLiteral("insert into t values (2, 6)"), NoParameters()).ok());
        ASSERT_TRUE(t.rollback().ok());
    }
    EXPECT_EQ(rowOf(c, kById, 1), QStringLiteral("no row"));
    EXPECT_EQ(rowOf(c, kById, 2), QStringLiteral("no row"));
    // Autocommit is back after the reads: this row stays.
    ASSERT_TRUE(execute(c, QStringLiteral("insert into t values (3, 7)"), NoParameters()).ok());
    Connection other = db.connect();
    EXPECT_EQ(rowOf(other, kById, 3), QStringLiteral("id=3 a=7"));
}

// The same for a transaction the caller began with a statement of its own,
// which the connection's mode does not show.
TEST(KeptStatements, ASelectInATransactionBegunBySqlLeavesItOpen)
{
    test::TestDatabase db;
    db.sqlite(QStringLiteral("create table t (id int, a int)"));
    Connection c = db.connect();
    ASSERT_TRUE(execute(c, QStringLiteral("begin"), NoParameters()).ok());
    ASSERT_TRUE(execute(c, QStringLiteral("insert into t values (1, 5)"), NoParameters()).ok());
    EXPECT_EQ(rowOf(c, kById, 1), QStringLiteral("id=1 a=5"));
    EXPECT_EQ(rowOf(c, kById, 1), QStringLiteral("id=1 a=5"));
    ASSERT_TRUE(execute(c, QStringLiteral("rollback"), NoParameters()).ok());
    EXPECT_EQ(rowOf(c, kById, 1), QStringLiteral("no row"));
    // The reads after it hold no lock: another connection writes at once.
    db.sqlite(QStringLiteral("insert into t values (2, 6)"));
    EXPECT_EQ(rowOf(c, kById, 2), QStringLiteral("id=2 a=6"));
    db.sqlite(QStringLiteral("insert into t values (3, 7)"));
    EXPECT_EQ(rowOf(c, kById, 3), QStringLiteral("id=3 a=7"));
}

TEST(KeptStatements, ReadEachRunsRowsAndValues)
{
    test::TestDatabase db;
    // `x` has no declared type: the driver guesses one from the first row
    // it reads, and a statement prepared once would keep that guess.
    db.sqlite(QStringLiteral("create table t (id int, n decimal(8,2), x); "
                             "insert into t values (1, 1.5, 5), (2, 2.25, 'szöveg'), (3, null, null);"));
    Connection c = db.connect();
    const QString sql = QStringLiteral("select id, n, x from t where id=?id");
    EXPECT_EQ(rowOf(c, sql, 1), QStringLiteral("id=1 n=1.50 x=5"));
    EXPECT_EQ(rowOf(c, sql, 2), QStringLiteral("id=2 n=2.25 x=szöveg"));
    EXPECT_EQ(rowOf(c, sql, 3), QStringLiteral("id=3 n= x="));
    EXPECT_EQ(rowOf(c, sql, 4), QStringLiteral("no row"));
    EXPECT_EQ(rowOf(c, sql, 1), QStringLiteral("id=1 n=1.50 x=5"));
}

TEST(KeptStatements, AFailedSelectRunsOnceTheTableIsThere)
{
    test::TestDatabase db;
    Connection c = db.connect();
    const Status missing = execute(c, kById, MapResolver{{QStringLiteral("id"), Value::integer(1)}});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().stage(), Stage::Execute);
    EXPECT_EQ(missing.error().statement(), kById);
    db.sqlite(QStringLiteral("create table t (id int, a varchar(2)); insert into t values (1, 'k');"));
    EXPECT_EQ(rowOf(c, kById, 1), QStringLiteral("id=1 a=k/2"));
}

// More distinct statements than are kept, each run twice, then the first
// again; a moved connection takes its statements along, a closed one has none.
TEST(KeptStatements, LiveAndDieWithTheirConnection)
{
    test::TestDatabase db;
    db.sqlite(QStringLiteral("create table t (id int, a int); "
                             "with recursive n(i) as (select 1 union all select i + 1 from n where i < 100) "
                             "insert into t select i, i * 10 from n;"));
    Connection c = db.connect();
    const auto nth = [](int i) { return QStringLiteral("select a from t where id=?id and a=%1").arg(i * 10); };
    for (int round = 0; round < 2; ++round)
        for (int i = 1; i <= 100; ++i)
            ASSERT_EQ(rowOf(c, nth(i), i), QStringLiteral("a=%1").arg(i * 10)) << i;
    Connection moved = std::move(c);
    EXPECT_EQ(rowOf(moved, nth(100), 100), QStringLiteral("a=1000"));
    EXPECT_EQ(rowOf(moved, nth(1), 1), QStringLiteral("a=10"));
    moved.close();
    EXPECT_EQ(rowOf(moved, nth(1), 1), QStringLiteral("error: Nincs nyitott adatbázis-kapcsolat."));
    const Status reopened = moved.open(db.dataSource());
    ASSERT_TRUE(reopened.ok()) << why(reopened);
    EXPECT_EQ(rowOf(moved, nth(1), 1), QStringLiteral("a=10"));
}

}  // namespace
}  // namespace tav::db
