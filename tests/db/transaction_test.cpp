/*
 * Checks that a Transaction left without commit undoes its inserts, that a commit works once and
 * hands the connection back in autocommit, and that nothing begins on a connection that was not
 * opened.
 */
#include "db/statement.h"
#include "db/transaction.h"
#include "test_database.h"

#include <gtest/gtest.h>

namespace tav::db {
namespace {

// Gives -1 when there is no result set, so a failed query does not pass for an empty table.
std::int64_t count(Connection &c)
{
    StatementResults r;
    EXPECT_TRUE(execute(c, QStringLiteral("select count(*) as n from t"), NoParameters(), r).ok());
    return r.sets.isEmpty() ? -1 : r.sets[0]->store()->value(0, 0).toInt();
}

TEST(Transaction, KeepsAllOrNothing)
{
    test::TestDatabase db;
    db.sqlite(QStringLiteral("create table t (a int)"));
    Connection c = db.connect();
    {
        Transaction t(c);
        ASSERT_TRUE(t.begun());
        ASSERT_TRUE(execute(c, QStringLiteral("insert into t values (1)"), NoParameters()).ok());
        ASSERT_TRUE(execute(c, QStringLiteral("insert into t values (2)"), NoParameters()).ok());
    }  // no commit: rolled back
    EXPECT_EQ(count(c), 0);
    {
        Transaction t(c);
        ASSERT_TRUE(execute(c, QStringLiteral("insert into t values (1)"), NoParameters()).ok());
        EXPECT_TRUE(t.commit().ok());
        EXPECT_FALSE(t.commit().ok());  // once
    }
    EXPECT_EQ(count(c), 1);
    // Autocommit is back: a plain statement stays.
    ASSERT_TRUE(execute(c, QStringLiteral("insert into t values (3)"), NoParameters()).ok());
    // A second connection sees committed rows only: 2 (the values 1 and 3) shows that the last
    // insert is not pending on `c`.
    Connection other = db.connect();
    EXPECT_EQ(count(other), 2);
}

TEST(Transaction, NeedsAnOpenConnection)
{
    Connection c;
    Transaction t(c);
    EXPECT_FALSE(t.begun());
    EXPECT_FALSE(t.commit().ok());
}

}  // namespace
}  // namespace tav::db
