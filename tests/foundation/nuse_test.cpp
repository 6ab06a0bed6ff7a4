/*
 * Tests opening local tables by name with nuse, together with the messages it shows and the rows
 * it adds to errors.dbf when an opening fails. Further tests lock and append records in tables
 * opened this way, and ujkod reads the last code of the current table to work out the next. The
 * tables are small files written into a work folder for each test. Competition for a table or
 * record comes from a second DataScope in this process or from a LockingProcess, whose lock lasts
 * as long as the object.
 */
#include "foundation/errors.h"
#include "foundation/nuse.h"
#include "foundation/record_lock.h"
#include "foundation/ujkod.h"

#include "platform/state/clock.h"
#include "platform/expr/expr_expression.h"
#include "platform/state/public_variables.h"
#include "platform/table/table_lock.h"
#include "table_files.h"

#include <functional>

using namespace tav;
using tav::test::LockingProcess;
using tav::test::textField;
using tav::test::writeTextTable;

namespace {

// Gives each test three tables: one in the work folder, one in a subfolder and one with an
// extension other than dbf.
class LocalTables : public tav::test::WorkFolderTest {
protected:
    void SetUp() override
    {
        WorkFolderTest::SetUp();
        // This relative path depends on the work folder being the current directory; otherwise
        // dbf/tlt.dbf could not be written below.
        ASSERT_TRUE(QDir().mkdir(QStringLiteral("dbf")));
        writeTextTable(path(QStringLiteral("q1.dbf")), {textField("NEV", 10)}, {{"első"}, {"második"}});
        writeTextTable(path(QStringLiteral("dbf/tlt.dbf")), {textField("STRUNEV", 8)}, {{"CEG"}});
        writeTextTable(path(QStringLiteral("formok.stp")), {textField("FORM", 10)}, {});
    }

    // Gives the path relative to the work folder, or the marker text when the alias is not open or
    // its rows do not come from a local table.
    QString openedFile(const QString &alias) const
    {
        const auto set = scope_.set(alias);
        const LocalTable *table = set ? LocalTable::of(*set->store()) : nullptr;
        return table ? QDir(work_.path()).relativeFilePath(table->path()) : QStringLiteral("<nincs>");
    }

    // The rows of errors.dbf, each as its seven values.
    QList<Row> logRows() const
    {
        // Opened anew on each call, so rows added since the last call are seen. If the log cannot
        // be opened, the loop stops at its first test and the list is empty.
        const TableOpenResult log = LocalTable::open(path(QStringLiteral("errors.dbf")));
        QList<Row> rows;
        for (int i = 0; log.ok() && i < log.store->rowCount(); ++i)
            rows << log.store->row(i);
        return rows;
    }
};

TEST_F(LocalTables, NamesGiveTheFileAndTheAlias)
{
    struct Case {
        const char *dbfnev;
        const char *aliasnev;
        const char *alias;
        const char *file;
    };
    // Each case has an alias of its own. A repeated alias would only be made current, and the file
    // check would then look at the earlier opening.
    const Case cases[] = {
        {"q1", "", "q1", "q1.dbf"},
        {"dbf\\tlt", "", "tlt", "dbf/tlt.dbf"},
        {"formok.stp", "", "formok", "formok.stp"},
        {"q1.dbf", "eredmeny", "eredmeny", "q1.dbf"},
        {"DBF\\TLT", "szotar", "szotar", "dbf/tlt.dbf"},  // names from Windows, any letter case
        {"dbf/tlt", "perjel", "perjel", "dbf/tlt.dbf"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dbfnev);
        ASSERT_TRUE(nuse(scope_, QString::fromUtf8(c.dbfnev), false, QString::fromUtf8(c.aliasnev)));
        EXPECT_EQ(scope_.currentAlias(), QString::fromUtf8(c.alias));
        // Shows the name as it is on disk, so DBF\TLT has to come out as dbf/tlt.dbf.
        EXPECT_EQ(openedFile(QString::fromUtf8(c.alias)), QString::fromUtf8(c.file));
    }
    EXPECT_TRUE(host_.calls().isEmpty());
}

TEST_F(LocalTables, AnOpenAliasIsOnlyMadeCurrent)
{
    ASSERT_TRUE(nuse(scope_, QStringLiteral("dbf\\tlt")));
    const auto tlt = scope_.set(QStringLiteral("tlt"));
    ASSERT_TRUE(tlt->index(IndexTagDefinition::on(QStringLiteral("nev"), fieldKey(QStringLiteral("strunev")))));
    // Opening a table sets order 1 when it has a tag, so order 0 is the trace that a real
    // reopening would wipe out.
    ASSERT_TRUE(tlt->setOrder(0));
    // Moves the current table away from tlt, so that the next call has something to change.
    ASSERT_TRUE(nuse(scope_, QStringLiteral("q1")));
    // The alias decides, whatever file the name gives.
    ASSERT_TRUE(nuse(scope_, QStringLiteral("masik\\tlt")));
    EXPECT_EQ(scope_.currentAlias(), QStringLiteral("tlt"));
    EXPECT_EQ(scope_.set(QStringLiteral("tlt")), tlt);
    EXPECT_EQ(tlt->orderNumber(), 0);
    // The folder masik does not exist; an attempt to open the file in it would have been logged
    // here.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("errors.dbf"))));
}

TEST_F(LocalTables, TheFirstIndexTagBecomesTheOrder)
{
    // The codes are stored in descending order, so the first row reads 0001 only if the tag is in
    // use and the record pointer stands at its top.
    writeTextTable(path(QStringLiteral("kodok.dbf")), {textField("KOD", 4)}, {{"0002"}, {"0001"}}, "KOD");
    ASSERT_TRUE(nuse(scope_, QStringLiteral("kodok")));
    const ResultSet *kodok = scope_.current();
    EXPECT_EQ(kodok->orderNumber(), 1);
    EXPECT_EQ(kodok->value(0).text(), QStringLiteral("0001"));
}

TEST_F(LocalTables, AgainSharesTheRowsOfTheOpenTable)
{
    // All three aliases open the same file. Only b asks to share with the open table, so a and b
    // have one store while c gets its own.
    ASSERT_TRUE(nuse(scope_, QStringLiteral("q1"), false, QStringLiteral("a")));
    ASSERT_TRUE(nuse(scope_, QStringLiteral("q1"), false, QStringLiteral("b"), true));
    ASSERT_TRUE(nuse(scope_, QStringLiteral("q1"), false, QStringLiteral("c")));
    const auto store = [&](const char *alias) { return scope_.set(QString::fromLatin1(alias))->store(); };
    EXPECT_EQ(store("a"), store("b"));
    EXPECT_NE(store("a"), store("c"));
}

TEST_F(LocalTables, AMissingTableIsToldAndLogged)
{
    // The clock is fixed so that the time in the log row can be compared exactly.
    const TestClock clock(QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7)));
    // This is global state and goes into the log row; it is set back to 0 at the end of the test.
    publicVariables().useridm = 42;
    // Gives the scope a current table, which a failed opening must leave current.
    ASSERT_TRUE(nuse(scope_, QStringLiteral("q1")));

    struct Case {
        bool uzenj;
        QStringList messages;
    };
    // The number added must equal the distance from this statement to the nuse call. Putting in or
    // taking out a line between them, even a comment, breaks the checks of both the message and
    // the logged line. TestBody is the method googletest generates for the test, and so the
    // caller's name.
    const int line = __LINE__ + 8;  // the nuse call below
    const QStringList told = {QStringLiteral("Nem találom a(z) dbf\\hianyzo adattáblát!"),
                              QStringLiteral("Program:TestBody\nSor:") + QString::number(line)};
    const Case cases[] = {{true, told}, {false, {}}};
    int logged = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.uzenj);
        host_.clear();
        const bool opened = nuse(scope_, QStringLiteral("dbf\\hianyzo"), false, {}, false, c.uzenj);
        EXPECT_FALSE(opened);
        EXPECT_EQ(host_.messages(), c.messages);
        for (const auto &box : host_.calls()) {
            EXPECT_EQ(box.style, msgbox::IconExclamation);
            EXPECT_EQ(box.title, QStringLiteral("Tavirka üzenő"));
        }
        EXPECT_EQ(scope_.currentAlias(), QStringLiteral("q1"));
        EXPECT_FALSE(scope_.used(QStringLiteral("hianyzo")));

        const QList<Row> rows = logRows();
        // One more row after each case: asking for silence suppresses the boxes but not the log.
        ASSERT_EQ(rows.size(), ++logged);
        const Row &row = rows.last();
        EXPECT_EQ(row[0], Value::dateTime(DateTime(Clock::now())));
        EXPECT_EQ(row[1].toInt(), 42);
        // Character fields come back padded with blanks to their width, hence the trimming.
        EXPECT_EQ(row[2].text().trimmed(), QStringLiteral("TestBody"));
        EXPECT_EQ(row[3].toInt(), table_error::kFileMissing);
        EXPECT_EQ(row[4].toInt(), line);
        EXPECT_FALSE(row[5].text().isEmpty());
        // Only the first 20 characters of the program name are expected in the log.
        EXPECT_EQ(row[6].text().trimmed(), programFileName().left(20));
    }
    publicVariables().useridm = 0;
}

TEST_F(LocalTables, ALogRowGoesInWholeWhileAnotherProgramHoldsTheRecordItTakes)
{
    nuse(scope_, QStringLiteral("hianyzo"), false, {}, false, false);
    // With one row in the log, the next takes record 2, the very record whose lock the other
    // process holds below.
    ASSERT_EQ(logRows().size(), 1);
    host_.clear();
    {
        // A lock taken after a blank append would fail here, leave that row
        // blank and say so, though the opening asked for silence.
        const LockingProcess other(path(QStringLiteral("errors.dbf")), kRecordLockBase + 2);
        ASSERT_TRUE(other.locked());
        EXPECT_FALSE(nuse(scope_, QStringLiteral("hianyzo"), false, {}, false, false));
    }
    EXPECT_TRUE(host_.calls().isEmpty());
    const QList<Row> rows = logRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1][3].toInt(), table_error::kFileMissing);
}

TEST_F(LocalTables, ATableHeldElsewhereIsBusy)
{
    // Each case says how the table is held and which error number and message follow.
    struct Case {
        const char *holder;
        // A shared_ptr<void> can own either kind of holder and still runs the right destructor
        // when it is dropped.
        std::function<std::shared_ptr<void>()> hold;
        int number;
        const char *message;
    };
    const Case cases[] = {
        {"another window",
         [&] {
             // The third argument opens the table for this window alone. The window owns that
             // opening, so dropping the returned pointer frees the table.
             auto window = std::make_shared<DataScope>();
             EXPECT_TRUE(nuse(*window, QStringLiteral("q1"), true));
             return window;
         },
         table_error::kFileInUse, "Egy másik ablakban foglalt a(z) q1 adattábla!"},
        {"another program",
         [&] {
             // Here the lock belongs to another process, which gives a different error number and
             // message from a window of our own.
             auto program = std::make_shared<LockingProcess>(path(QStringLiteral("q1.dbf")), kOpenLockOffset);
             EXPECT_TRUE(program->locked());
             return program;
         },
         table_error::kAccessDenied, "Foglalt a(z) q1 adattábla!"},
    };
    int logged = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.holder);
        {
            const auto holder = c.hold();
            // Cleared after the holder is in place, so the messages counted belong to the refused
            // opening.
            host_.clear();
            EXPECT_FALSE(nuse(scope_, QStringLiteral("q1")));
            ASSERT_EQ(host_.messages().size(), 2);
            EXPECT_EQ(host_.messages().first(), QString::fromUtf8(c.message));
            const QList<Row> rows = logRows();
            ASSERT_EQ(rows.size(), ++logged);
            EXPECT_EQ(rows.last()[3].toInt(), c.number);
        }
        // Opening for sole use is the stricter test, as it would fail if any hold were left.
        ASSERT_TRUE(nuse(scope_, QStringLiteral("q1"), true)) << "free once the holder lets go";
        // If q1 stayed open here, it would stand in the way of the next holder, and the next nuse
        // would merely make the alias current.
        scope_.close(QStringLiteral("q1"));
    }
}

TEST_F(LocalTables, RowLockedByAnotherProgramIsNotLocked)
{
    ASSERT_TRUE(nuse(scope_, QStringLiteral("q1")));
    {
        // Record 1, where the table stands after opening.
        const LockingProcess other(path(QStringLiteral("q1.dbf")), kRecordLockBase + 1);
        ASSERT_TRUE(other.locked());
        EXPECT_FALSE(rlc(scope_));
        EXPECT_EQ(host_.messages(), QStringList{QStringLiteral("Nem sikerült a rekordzárolás!")});
        EXPECT_EQ(lockRetry().attempts, 3);
    }
    // Drops the message of the failed attempt, so the list shows whether the successful lock stays
    // silent.
    host_.clear();
    EXPECT_TRUE(rlc(scope_));
    EXPECT_TRUE(host_.calls().isEmpty());
}

TEST_F(LocalTables, AddAppendsALockedBlankRowAfterTheRowsOthersAppended)
{
    ASSERT_TRUE(nuse(scope_, QStringLiteral("q1")));
    DataScope window;
    ASSERT_TRUE(nuse(window, QStringLiteral("q1")));
    ASSERT_TRUE(Add(window));
    ASSERT_TRUE(window.current()->replace(0, Value::character(QStringLiteral("harmadik"))));
    // Add leaves the new row locked, so the window gives it up once the text is written.
    window.current()->unlockRecord();

    ASSERT_TRUE(Add(scope_));
    const ResultSet *q1 = scope_.current();
    // The scope opened the table with two rows; the other window has since added a third, so the
    // blank row must be the fourth and not overwrite it.
    EXPECT_EQ(q1->recno(), 4);
    EXPECT_EQ(q1->value(0).text().trimmed(), QString());
    // The window's store does not know about row 4 until it is refreshed, so this has to come
    // before moving there.
    ASSERT_TRUE(LocalTable::of(*window.current()->store())->refresh(*window.current()->store()));
    ASSERT_TRUE(window.current()->go(4));
    EXPECT_FALSE(window.current()->lockRecord()) << "the new row is ours";
    EXPECT_TRUE(host_.calls().isEmpty());
}

class NextCode : public tav::test::WorkFolderTest {};

TEST_F(NextCode, FollowsTheLastCodeInTheFirstTagsOrder)
{
    struct Case {
        const char *name;
        QList<QStringList> rows;
        // Width of the code field, to which the next code is filled with zeros: an empty table of
        // width 4 gives 0001.
        int width;
        // With nullptr the table has no index, and the last code is the one in the last record.
        const char *tag;
        // Record to delete before asking, or 0 for none.
        int deleteRecno;
        const char *next;
    };
    // In the tag order case the last record holds 000003, but by the tag the last code is 000120,
    // so the answer is 000121. With 000005 deleted the code before it counts, and 000001 gives
    // 000002. A blank code counts as zero, and 999 becomes 1000 although the field is only three
    // wide.
    const Case cases[] = {
        {"last code", {{"000122"}, {"000123"}}, 6, nullptr, 0, "000124"},
        {"empty table", {}, 4, nullptr, 0, "0001"},
        {"tag order", {{"000009"}, {"000120"}, {"000003"}}, 6, "KOD", 0, "000121"},
        {"deleted last row", {{"000001"}, {"000005"}}, 6, nullptr, 2, "000002"},
        {"blank code", {{""}}, 3, nullptr, 0, "001"},
        {"wider than the field", {{"999"}}, 3, nullptr, 0, "1000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name).replace(u' ', u'_') + QStringLiteral(".dbf"));
        writeTextTable(file, {textField("KOD", c.width)}, c.rows, c.tag);
        ASSERT_TRUE(nuse(scope_, file, false, QStringLiteral("kodok")));
        ResultSet *kodok = scope_.current();
        if (c.deleteRecno) {
            ASSERT_TRUE(kodok->go(c.deleteRecno));
            ASSERT_TRUE(kodok->deleteRecord());
        }
        // ujkod has to look at the end of the table, so standing at the top makes any move of this
        // record pointer visible.
        kodok->goTop();
        const int recno = kodok->recno();
        EXPECT_EQ(ujkod(scope_, QStringLiteral("kod")), QString::fromLatin1(c.next));
        EXPECT_EQ(scope_.currentAlias(), QStringLiteral("kodok"));
        EXPECT_EQ(kodok->recno(), recno) << "the first opening keeps its place";
        EXPECT_FALSE(scope_.used(QStringLiteral("ujkód")));
        // The alias is used again by the next case, and nuse would keep the old table if it were
        // still open.
        scope_.close(QStringLiteral("kodok"));
    }
    EXPECT_EQ(ujkod(scope_, QStringLiteral("kod")), QString()) << "no current table";
}

TEST_F(NextCode, ExpressionsCallItByName)
{
    writeTextTable(path(QStringLiteral("kodok.dbf")), {textField("KOD", 6)}, {{"000123"}});
    // The expression is given no scope, so the table is opened in the global one, where the
    // function looks for its current table.
    DataScope &global = *DataScope::global();
    ASSERT_TRUE(nuse(global, QStringLiteral("kodok")));
    FunctionRegistry registry = FunctionRegistry::standard();
    // Added to a local copy of the standard functions, so other tests do not see it.
    registerUjkod(registry);
    ExprScope names;
    const EvalResult next = Expression::compile(QStringLiteral("UJKÓD('kod')"), registry).evaluate(names);
    // The global scope outlives this test, so the table is closed before an assertion can leave
    // the function early.
    global.close(QStringLiteral("kodok"));
    ASSERT_TRUE(next.ok()) << next.error.toStdString();
    EXPECT_EQ(next.value, Value::character(QStringLiteral("000124")));
}

}  // namespace
