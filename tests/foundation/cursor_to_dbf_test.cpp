/*
 * Runs statements against a small two-row database table and checks what becomes of the rows when
 * call_sql is asked for a local copy or cursor_to_dbf is called on an open result set. On success
 * the result set of that name is backed by a .dbf in the working folder; if the file cannot be
 * replaced, the rows stay open as a plain result set, and a failed statement leaves nothing open
 * under the name. The tests close a table in the scope before making or holding it again, because
 * an open table blocks both.
 */
#include "foundation/call_sql.h"
#include "foundation/cursor_to_dbf.h"

#include "platform/table/local_table.h"
#include "sql_fixture.h"

using namespace tav;
using tav::test::SqlFixture;
using Kind = ScriptedUiHost::Kind;

namespace {

class CursorToDbf : public SqlFixture {
protected:
    void SetUp() override
    {
        SqlFixture::SetUp();
        database_.sqlite(QStringLiteral("create table m (id integer, nev varchar(20), szoveg text);"
                                        "insert into m values (1, 'egy', 'hosszú szöveg');"
                                        "insert into m values (2, 'kettő', 'még egy');"));
    }
    // Sorting by id fixes the record order, so record 1 is the row 'egy' wherever a test goes to
    // it.
    bool copy(const QString &hova)
    {
        return call_sql(SqlCaller{&scope_, nullptr}, QStringLiteral("select * from m order by id"), hova, LocalCopy::Yes);
    }
};

TEST_F(CursorToDbf, ResultBecomesTheOpenLocalTable)
{
    // An index file left from an earlier table of the same name would describe rows that no longer
    // exist, so the copy has to remove it.
    QFile stale(work_.filePath(QStringLiteral("mcopy.cdx")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("régi index");
    stale.close();
    // With another set created first, the check on currentAlias shows that the copy selects its
    // own result.
    scope_.create(QStringLiteral("egyeb"), {Field{QStringLiteral("x")}});

    ASSERT_TRUE(copy(QStringLiteral("mcopy")));

    EXPECT_TRUE(workFileExists(QStringLiteral("mcopy.dbf")));
    EXPECT_TRUE(workFileExists(QStringLiteral("mcopy.fpt")));
    EXPECT_FALSE(workFileExists(QStringLiteral("mcopy.cdx")));
    EXPECT_EQ(scope_.currentAlias().toLower(), QStringLiteral("mcopy"));
    auto table = scope_.set(QStringLiteral("mcopy"));
    ASSERT_TRUE(table);
    // LocalTable::of tells a set backed by a table file from a plain result set; the held-table
    // test expects nullptr here.
    EXPECT_NE(LocalTable::of(*table->store()), nullptr);
    EXPECT_EQ(table->recCount(), 2);
    ASSERT_TRUE(table->go(1));
    EXPECT_EQ(table->value(QStringLiteral("szoveg"))->text(), QStringLiteral("hosszú szöveg"));
    EXPECT_TRUE(host_.calls().isEmpty());

    // Made again while nobody holds it: the new rows replace the old file.
    table.reset();
    scope_.close(QStringLiteral("mcopy"));
    database_.sqlite(QStringLiteral("delete from m where id = 2"));
    ASSERT_TRUE(copy(QStringLiteral("mcopy")));
    EXPECT_EQ(scope_.set(QStringLiteral("mcopy"))->recCount(), 1);
}

TEST_F(CursorToDbf, FolderPrefixNamesTheTargetFolder)
{
    ASSERT_TRUE(QDir(work_.path()).mkdir(QStringLiteral("Common")));
    // Without LocalCopy::Yes the rows are only a result set, which cursor_to_dbf then writes out
    // under its alias. The memo column is not selected, so no .fpt appears beside the .dbf.
    ASSERT_TRUE(call_sql(SqlCaller{&scope_, nullptr}, QStringLiteral("select id, nev from m"), QStringLiteral("m")));
    ASSERT_TRUE(cursor_to_dbf(scope_, QStringLiteral("m"), QStringLiteral("Common\\")));
    EXPECT_TRUE(workFileExists(QStringLiteral("Common/m.dbf")));
    EXPECT_FALSE(workFileExists(QStringLiteral("Common/m.fpt")));
    EXPECT_EQ(scope_.set(QStringLiteral("m"))->recCount(), 2);
}

TEST_F(CursorToDbf, TableHeldElsewhereMakesTheCallFail)
{
    ASSERT_TRUE(copy(QStringLiteral("mcopy")));
    // The scope's own hold must end first, or the exclusive open below could not succeed.
    scope_.close(QStringLiteral("mcopy"));
    const TableOpenResult held = LocalTable::open(work_.filePath(QStringLiteral("mcopy.dbf")), {TableOpenMode::Exclusive});
    ASSERT_TRUE(held.ok());

    EXPECT_FALSE(copy(QStringLiteral("mcopy")));
    EXPECT_EQ(host_.calls(Kind::MessageBox).size(), 1);
    // The rows stay at hand as the result set, not as the table.
    const auto rows = scope_.set(QStringLiteral("mcopy"));
    ASSERT_TRUE(rows);
    EXPECT_EQ(LocalTable::of(*rows->store()), nullptr);
    EXPECT_EQ(rows->recCount(), 2);
    EXPECT_FALSE(workFileExists(QStringLiteral("hiba.sql")));  // the statement itself ran
}

TEST_F(CursorToDbf, FailedStatementLeavesNoResultOfThatName)
{
    // A set of the same name is already open, so the test shows that a failed statement closes it
    // and a caller cannot take old rows for the new result.
    scope_.create(QStringLiteral("mcopy"), {Field{QStringLiteral("x")}});
    EXPECT_FALSE(call_sql(SqlCaller{&scope_, nullptr}, QStringLiteral("select * from nincs"), QStringLiteral("mcopy"), LocalCopy::Yes));
    EXPECT_FALSE(scope_.used(QStringLiteral("mcopy")));
    EXPECT_FALSE(workFileExists(QStringLiteral("mcopy.dbf")));
}

}  // namespace
