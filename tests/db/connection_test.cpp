/*
 * Checks how a connection is opened, refused, closed and moved, mostly against the SQLite data
 * source of a temporary test database. The tests look at the returned status and at isOpen()
 * together, since a failed open must also leave the connection closed.
 */
#include "db/connection.h"
#include "db/dialect.h"
#include "test_database.h"

#include <gtest/gtest.h>

namespace tav::db {
namespace {

TEST(Connection, OpensByDataSourceNameAlone)
{
    test::TestDatabase db;
    Connection c;
    ASSERT_TRUE(c.open(db.dataSource()).ok());
    EXPECT_TRUE(c.isOpen());
    EXPECT_EQ(c.dataSource(), db.dataSource());
    EXPECT_EQ(c.dialect().name(), QStringLiteral("SQLite"));
    c.close();
    EXPECT_FALSE(c.isOpen());
    c.close();  // harmless twice
}

TEST(Connection, OpensWithLoginNameAndPassword)
{
    test::TestDatabase db;
    // In a connection string ';' ends an attribute and '}' ends a braced value. The password holds
    // both, so passing it on without escaping would cut it short.
    Connection c;
    // Characters that would end an attribute go through braced.
    const Status st = c.open(db.dataSource(), QStringLiteral("gazda"), QStringLiteral("ti;tok}{="));
    ASSERT_TRUE(st.ok()) << st.error().text().toStdString();
    EXPECT_TRUE(c.isOpen());
}

TEST(Connection, UnknownDataSourceFailsWithItsSqlState)
{
    test::testRoot();  // the process's odbc.ini is in place
    Connection c;
    const Status st = c.open(QStringLiteral("nincs_ilyen_forras"), QStringLiteral("u"), QStringLiteral("titok123"));
    ASSERT_FALSE(st.ok());
    // IM002 is the ODBC driver manager's state for a data source name it cannot find, so the
    // failure comes before a database is reached.
    EXPECT_EQ(st.error().sqlState(), QStringLiteral("IM002"));
    EXPECT_EQ(st.error().stage(), Stage::Connect);
    EXPECT_FALSE(c.isOpen());
    // The password is never part of what is reported.
    EXPECT_FALSE(st.error().text().contains(QStringLiteral("titok123")));
    EXPECT_TRUE(st.error().text().contains(QStringLiteral("nincs_ilyen_forras")));
}

TEST(Connection, NameThatCouldCarryAttributesIsRefused)
{
    test::TestDatabase db;
    // The first name would add an attribute that points at another database file, the second
    // brings its own braces and the third is blank.
    const QString names[] = {db.dataSource() + QStringLiteral(";Database=/tmp/other.db"),
                             QStringLiteral("{") + db.dataSource() + QStringLiteral("}"), QStringLiteral("   ")};
    for (const QString &name : names) {
        // A fresh connection for each name keeps one outcome from hiding the next.
        Connection c;
        const Status st = c.open(name);
        EXPECT_FALSE(st.ok()) << name.toStdString();
        EXPECT_FALSE(c.isOpen());
    }
}

TEST(Connection, MoveHandsTheConnectionOver)
{
    test::TestDatabase db;
    Connection a = db.connect();
    Connection b = std::move(a);
    EXPECT_TRUE(b.isOpen());
    EXPECT_FALSE(a.isOpen());  // NOLINT: moved-from state is defined
}

}  // namespace
}  // namespace tav::db
