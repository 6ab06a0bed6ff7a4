// A table and its memo file replaced as a pair, with the writer killed at
// each point between its steps: whatever is left reads as the old pair, the
// new pair, or no table; never a table with the other generation's memos.
#include "platform/core/atomic_file.h"
#include "platform/table/local_table.h"
#include "result_set_fixture.h"

#include <QDir>
#include <QTemporaryDir>

#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tav {
namespace {

using testing::field;

// One generation of the table: every memo a different length, so that a
// table read with another generation's memo file cannot come out right.
std::unique_ptr<RowStore> generation(const char *tag, int rows)
{
    auto store = std::make_unique<RowStore>(FieldList{field("KOD", Type::Integer), field("LEIRAS", Type::Memo)});
    for (int i = 0; i < rows; ++i)
        store->append({Value::integer(i), Value::memo(QString::fromLatin1(tag).repeated(i + 3))});
    return store;
}

// Writes a generation over `path` as COPY TO does.
TableError writeGeneration(const QString &path, const char *tag, int rows)
{
    const std::unique_ptr<RowStore> store = generation(tag, rows);
    return LocalTable::writeTable(path, store->fields(), store.get());
}

// What the folder holds as the table: "old", "new", "none", or what is wrong.
QString contents(const QString &path)
{
    if (!QFileInfo::exists(path))
        return QStringLiteral("none");
    TableOpenResult opened = LocalTable::open(path, {.mode = TableOpenMode::Shared});
    if (!opened.ok())
        return QStringLiteral("unreadable: ") + opened.error.message;
    for (const auto &[name, tag, rows] : {std::tuple{"old", "regi ", 3}, std::tuple{"new", "uj memo szoveg ", 5}}) {
        const std::unique_ptr<RowStore> expected = generation(tag, rows);
        bool same = opened.store->rowCount() == expected->rowCount();
        for (int i = 0; same && i < rows; ++i)
            same = opened.store->value(i, 1).text() == expected->value(i, 1).text();
        if (same)
            return QString::fromLatin1(name);
    }
    return QStringLiteral("a mix");
}

QStringList temporaries(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden);
}

// Writes the new generation in a child process that kills itself when the
// writer reaches `stopAt`; true when it died there.
bool writeAndDieAt(const QString &path, std::optional<WriteStep> stopAt, int nthFill = 1)
{
    const pid_t child = ::fork();
    if (child == 0) {
        int fills = 0;
        setWriteStepHook([&](WriteStep step, const QString &) {
            if (stopAt && step == *stopAt && (step != WriteStep::TemporaryFilled || ++fills == nthFill))
                ::raise(SIGKILL);
        });
        ::_exit(writeGeneration(path, "uj memo szoveg ", 5).number == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return stopAt ? WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL : WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(TablePair, AWriterKilledAtAnyPointLeavesTheOldPairTheNewPairOrNoTable)
{
    struct Case {
        const char *when;
        std::optional<WriteStep> stopAt;
        int nthFill;
        const char *left;
    };
    const Case cases[] = {
        {"the table's temporary filled", WriteStep::TemporaryFilled, 1, "old"},
        {"both temporaries filled, before the first rename", WriteStep::PairFilled, 1, "old"},
        {"the old table removed", WriteStep::PairTableGone, 1, "none"},
        {"between the memo's rename and the table's", WriteStep::PairMemoIn, 1, "none"},
        {"not killed", std::nullopt, 1, "new"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("tlt_.dbf");
        ASSERT_EQ(writeGeneration(path, "regi ", 3).number, 0);
        ASSERT_EQ(contents(path), u"old");

        ASSERT_TRUE(writeAndDieAt(path, c.stopAt, c.nthFill)) << c.when;
        EXPECT_EQ(contents(path), QString::fromLatin1(c.left)) << c.when;

        // The next writer of the folder clears what the killed one left.
        ASSERT_EQ(writeGeneration(dir.filePath("other.dbf"), "x", 1).number, 0) << c.when;
        EXPECT_EQ(temporaries(dir.path()), QStringList()) << c.when;
        EXPECT_EQ(contents(path), QString::fromLatin1(c.left)) << c.when;
    }
}

// A cache writer replaces the pair while a reader has opened the table file
// and not yet its memo file: the reader opens the new pair whole, or says
// the table kept changing; never the old table with the new memos.
TEST(TablePair, AReaderBetweenItsTwoOpensNeverPairsTheOldTableWithTheNewMemos)
{
    struct Case {
        const char *when;
        int replacements;  // by the writer, one at each of the reader's first opens
        const char *read;
    };
    const Case cases[] = {
        {"replaced once", 1, "new"},
        {"replaced at every try", 100, "unreadable: A(z) tlt_.dbf táblát megnyitás közben többször lecserélték; próbálja újra!"},
        {"left alone", 0, "old"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("tlt_.dbf");
        ASSERT_EQ(writeGeneration(path, "regi ", 3).number, 0);
        int left = c.replacements;
        bool alternate = false;
        setWriteStepHook([&](WriteStep step, const QString &) {
            if (step != WriteStep::TableOpenedForReading || left == 0)
                return;
            --left;
            alternate = !alternate;
            const std::unique_ptr<RowStore> rows = alternate ? generation("uj memo szoveg ", 5) : generation("regi ", 3);
            ASSERT_EQ(LocalTable::writeCopy(path, rows->fields(), rows.get(), QDateTime::currentDateTime()).number, 0);
        });
        const QString read = contents(path);
        setWriteStepHook({});
        EXPECT_EQ(read, QString::fromUtf8(c.read)) << c.when;
    }
}

TEST(TablePair, TemporariesOfALiveWriterAreLeftAlone)
{
    QTemporaryDir dir;
    IoResult<std::shared_ptr<PendingFile>> pending = PendingFile::create(dir.filePath("tav3.ini"));
    ASSERT_TRUE(pending.ok()) << pending.error().toStdString();
    ASSERT_TRUE(pending.value()->write("[Setup]\n").ok());
    EXPECT_EQ(removeAbandonedTemporaries(dir.path()), 0);
    EXPECT_TRUE(QFileInfo::exists(pending.value()->temporaryPath()));
    ASSERT_TRUE(pending.value()->commit().ok());
    EXPECT_EQ(temporaries(dir.path()), QStringList());
}

}  // namespace
}  // namespace tav
