/*
 * Tests the cache of server tables kept as DBF files in the Common folder, with SQLite acting as
 * the server. The Staleness tests check the date rule by itself: a file's modification time is set
 * by hand and compared with a change stamp, either from the register table tablak or passed in
 * directly. The LocalCache tests run whole loads through susex, look at the files left in Common,
 * and load again after the stamp is moved or the server table renamed. A DataScope keeps the
 * register it loaded, so a later change on the server shows up in a new scope.
 */
#include "foundation/local_cache.h"

#include "demo/demo_folder.h"
#include "platform/core/file_paths.h"
#include "platform/table/local_table.h"
#include "platform/state/public_variables.h"
#include "platform/table/table_lock.h"
#include "sql_fixture.h"
#include "table_files.h"
#include "platform/test_files.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

using namespace tav;
using tav::test::SqlFixture;

namespace {

// The text must match the format exactly, seconds included, or the result is an invalid QDateTime.
// It is read as local time.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

using Staleness = SqlFixture;

TEST_F(Staleness, CopiesAreStaleWhenTheRegisterStampIsInALaterMinute)
{
    // CEG carries 59 seconds so that a copy written at 10:00:01 is older by the clock yet falls in
    // the same minute. HOTKEYS has no stamp, and the odd spelling of Utcak and the blanks around
    // VAROSOK test how names are matched.
    database_.sqlite(QStringLiteral(
        "create table tablak (tablanev varchar(30), valtozott datetime);"
        "insert into tablak values ('MLT', '2026-03-15 10:00:00.000'), ('CEG', '2026-03-15 10:00:59.000'),"
        " ('TLT', '2026-03-15 00:00:00.000'), ('EVEK', '2026-03-14 10:05:00.000'), ('HOTKEYS', null),"
        " ('JOGPRG', '2026-03-15 10:00:00.000'), ('Utcak', '2026-03-15 10:00:00.000'), ('  VAROSOK  ', '2026-03-16 08:00:00.000');"));
    // Puts the register under the alias tablak in the same scope that sql_idonez is given below.
    ASSERT_TRUE(call_sql(SqlCaller{&scope_, nullptr}, QStringLiteral("select * from tablak"), QStringLiteral("tablak")));
    ASSERT_TRUE(QDir(work_.path()).mkdir(QStringLiteral("Common")));

    struct Case {
        const char *file;
        const char *written;  // nullptr: no file
        bool stale;
    };
    const Case cases[] = {
        {"Common\\mlt_.dbf", nullptr, true},                   // no copy yet
        {"Common\\tlt_.dbf", "2026-03-14 23:59:00", true},     // stamped the next day
        {"Common\\mlt_.dbf", "2026-03-15 09:59:59", true},     // 09:59 against 10:00
        {"Common\\mlt_.dbf", "2026-03-15 10:00:00", false},    // the same minute
        {"Common\\ceg_.dbf", "2026-03-15 10:00:01", false},    // the same minute, whatever the seconds
        {"Common\\evek_.dbf", "2026-03-14 09:05:00", true},    // 9:05 against 10:05
        {"Common\\evek_.dbf", "2026-03-15 09:05:00", false},   // a later day, an earlier hour
        {"Common\\ebriport_.dbf", "2000-01-01 00:00:00", false},  // no register row
        {"Common\\hotkeys_.dbf", "2000-01-01 00:00:00", false},   // never stamped
        {"Common\\jog_prg_.dbf", "2026-03-15 09:59:00", true},    // looked up as JOGPRG
        {"Common\\utcak_.dbf", "2000-01-01 00:00:00", false},     // 'Utcak' is not UTCAK
        {"Common\\varosok_.dbf", "2026-03-15 08:00:00", true},    // the register's name trimmed
        {"common/MLT_.DBF", "2026-03-15 09:00:00", true},         // the copy in any letter case
    };
    for (const Case &c : cases) {
        const QString file = QString::fromLatin1(c.file);
        SCOPED_TRACE(c.file + std::string(" written ") + (c.written ? c.written : "never"));
        // The file on disk has a lower-case name whatever the case asks for, so common/MLT_.DBF
        // has to find mlt_.dbf.
        const QString onDisk = work_.filePath(QStringLiteral("Common/") + QFileInfo(nativePath(file)).fileName().toLower());
        // Several cases share one file name, so the copy of the case before must go, or a case
        // with no file would find it.
        QFile::remove(onDisk);
        if (c.written) {
            ASSERT_TRUE(tav::test::writeFile(onDisk, "x"));
            // Writing sets the modification time to now, so the wanted time has to be set after
            // the write.
            ASSERT_TRUE(setFileModified(onDisk, at(c.written)).ok());
        }
        // For ceg_ both sides cut to the minute are 10:00, so the copy counts as current; for mlt_
        // at 09:59:59 the minutes are 09:59 and 10:00, so one second is enough to make it stale.
        EXPECT_EQ(sql_idonez(scope_, file), c.stale);
    }
}

TEST_F(Staleness, OtherStampsFollowTheSameRuleToTheMinuteOrTheSecond)
{
    ASSERT_TRUE(tav::test::writeFile(work_.filePath(QStringLiteral("tav_x.exe")), "x"));
    // The odd second lets one file serve both precisions: against 10:00:59 it is current to the
    // minute and stale to the second.
    ASSERT_TRUE(setFileModified(work_.filePath(QStringLiteral("tav_x.exe")), at("2026-03-15 10:00:01")).ok());
    struct Case {
        const char *file;
        Value stamp;
        bool toTheSecond;
        bool stale;
    };
    // A null or empty stamp leaves an existing file current, but nincs.exe is stale even with a
    // null stamp, because a missing file counts as stale whatever the stamp. A stamp given as text
    // is compared like a date.
    const Case cases[] = {
        {"tav_x.exe", Value::dateTime(DateTime(at("2026-03-15 10:00:59"))), false, false},
        {"tav_x.exe", Value::dateTime(DateTime(at("2026-03-15 10:00:59"))), true, true},
        {"tav_x.exe", Value::dateTime(DateTime(at("2026-03-15 10:00:01"))), true, false},
        {"TAV_X.EXE", Value::dateTime(DateTime(at("2026-03-15 10:01:00"))), false, true},
        {"tav_x.exe", Value::character(QStringLiteral("2026-03-16 08:00:00")), false, true},
        {"tav_x.exe", Value::null(), false, false},
        {"tav_x.exe", Value::dateTime(DateTime()), false, false},
        {"nincs.exe", Value::null(), false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stamp.toDisplayString().toStdString() + (c.toTheSecond ? " to the second" : ""));
        EXPECT_EQ(olderThanStamp(QString::fromLatin1(c.file), c.stamp, c.toTheSecond), c.stale);
    }
}

// Starts each test with the demo data on the server and no copy of mlt yet, so the first susex has
// to read the server.
class LocalCache : public SqlFixture {
protected:
    void SetUp() override
    {
        SqlFixture::SetUp();
        // The arg call binds to the last literal alone, so a percent sign in the demo SQL is left
        // as it is. The 300 accented characters are more than a DBF character field can hold
        // (254), which makes the row comparison cover the memo file as well.
        database_.sqlite(QStringLiteral("begin;") + demo::demoSchemaSql() + demo::demoDataSql() +
                         QStringLiteral("insert into mlt (strunev, field_name, field_type, validpar) values"
                                        " ('CEG', 'cegnev', 'C', '%1');"
                                        "commit;")
                             .arg(QString(300, u'é')));
        copy_ = work_.filePath(QStringLiteral("Common/mlt_.dbf"));
    }

    // Runs susex in a data scope of its own, as a new form would.
    bool susexInNewScope(const QString &table, std::shared_ptr<DataScope> &scope)
    {
        // A scope the caller passed in before is replaced here, and its tables go with it unless
        // something else still shares it.
        scope = std::make_shared<DataScope>();
        return susex(SqlCaller{scope.get(), nullptr}, table);
    }

    // Reads the store by row index, so neither the record pointer nor an index order affects the
    // result.
    static QList<Row> rowsOf(const ResultSet &set)
    {
        QList<Row> rows;
        for (int i = 0; i < set.recCount(); ++i)
            rows << set.store()->row(i);
        return rows;
    }

    // A new row on the server, and a stamp that every copy made today is older than.
    void addRowStampedTomorrow() const
    {
        // Both statements are needed: with the new row alone the stamp would stay as it was, and
        // the existing copy would still count as current.
        database_.sqlite(QStringLiteral("insert into mlt (strunev, field_name) values ('CEG', 'cim');") +
                         kStampTomorrow);
    }
    // The day is added to the stamp already in the row, so running this twice moves it two days,
    // and a null stamp would stay null.
    static inline const QString kStampTomorrow =
        QStringLiteral("update tablak set valtozott = datetime(valtozott, '+1 day') where tablanev = 'MLT';");

    // Sorted by name so that lists can be compared directly. Naming the complete contents also
    // catches a temporary file left behind by a load.
    QStringList commonFiles() const
    {
        return QDir(work_.filePath(QStringLiteral("Common"))).entryList(QDir::Files, QDir::Name);
    }

    QString copy_;
};

TEST_F(LocalCache, TheServerIsReadOnceAndTheCopyAfterwards)
{
    std::shared_ptr<DataScope> first;
    // One millisecond of slack, as the copy's date comes from the server's clock and not from this
    // reading.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    // The blanks around the name are deliberate: the alias checked below is the trimmed mlt.
    ASSERT_TRUE(susexInNewScope(QStringLiteral(" mlt "), first));
    const QDateTime after = QDateTime::currentDateTime();
    const auto server = first->set(QStringLiteral("mlt"));
    ASSERT_TRUE(server);
    EXPECT_EQ(first->currentAlias(), QStringLiteral("mlt"));
    EXPECT_TRUE(first->used(QStringLiteral("tablak")));
    EXPECT_EQ(commonFiles(), (QStringList{QStringLiteral("mlt_.dbf"), QStringLiteral("mlt_.fpt")}));

    // The copy is dated when the read began, on the server's clock, to the
    // millisecond: not when the write happened to end.
    const std::optional<QDateTime> dated = fileModified(copy_);
    ASSERT_TRUE(dated);
    EXPECT_GE(*dated, before);
    EXPECT_LE(*dated, after);
    // QDateTime stops at milliseconds, so the finer part of the file time can be seen only through
    // stat.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(copy_).constData(), &st), 0);
    // A time such as .123000000 passes, while .123456789 would leave 456789 and show that the file
    // system's own write time was kept.
    EXPECT_EQ(st.st_mtim.tv_nsec % 1000000, 0);

    // Without the server table the next form still gets every row and column, from the copy.
    database_.sqlite(QStringLiteral("alter table mlt rename to mlt_el;"));
    std::shared_ptr<DataScope> second;
    ASSERT_TRUE(susexInNewScope(QStringLiteral("mlt"), second));
    const auto cached = second->set(QStringLiteral("mlt"));
    ASSERT_TRUE(cached);
    EXPECT_FALSE(second->used(QStringLiteral("tmpx")));
    EXPECT_EQ(second->currentAlias(), QStringLiteral("mlt"));
    // Checked before the rows so that a lost column is reported as such.
    ASSERT_EQ(cached->fields().size(), server->fields().size());
    EXPECT_EQ(rowsOf(*cached), rowsOf(*server));
    EXPECT_TRUE(cached->appendBlank()) << "a read-write copy";
    EXPECT_TRUE(host_.calls().isEmpty());
}

TEST_F(LocalCache, AChangeStampedLaterIsReadWithinANewScopeOnly)
{
    std::shared_ptr<DataScope> form;
    ASSERT_TRUE(susexInNewScope(QStringLiteral("mlt"), form));
    const int rows = form->set(QStringLiteral("mlt"))->recCount();
    addRowStampedTomorrow();

    // The stamp on the server is already a day later, yet this scope goes by the register it read
    // earlier.
    ASSERT_TRUE(susex(SqlCaller{form.get(), nullptr}, QStringLiteral("mlt")));
    EXPECT_EQ(form->set(QStringLiteral("mlt"))->recCount(), rows) << "the form keeps the register it loaded";

    std::shared_ptr<DataScope> next;
    ASSERT_TRUE(susexInNewScope(QStringLiteral("mlt"), next));
    EXPECT_EQ(next->set(QStringLiteral("mlt"))->recCount(), rows + 1);
    // Opens the file itself, to show that the copy on disk was renewed and not just the rows in
    // memory.
    const TableOpenResult renewed = LocalTable::open(copy_);
    ASSERT_TRUE(renewed.ok());
    EXPECT_EQ(renewed.store->rowCount(), rows + 1);
}

TEST_F(LocalCache, AFailedServerReadKeepsTheOldCopy)
{
    std::shared_ptr<DataScope> form;
    ASSERT_TRUE(susexInNewScope(QStringLiteral("mlt"), form));
    // Table and memo are compared byte for byte, since a memo replaced without its table would no
    // longer fit it.
    const QByteArray table = tav::test::readFile(copy_);
    const QByteArray memo = tav::test::readFile(work_.filePath(QStringLiteral("Common/mlt_.fpt")));
    const std::optional<QDateTime> dated = fileModified(copy_);
    // The later stamp makes the copy stale and forces a server read; the missing table then makes
    // that read fail.
    database_.sqlite(kStampTomorrow + QStringLiteral("alter table mlt rename to mlt_el;"));

    EXPECT_FALSE(susexInNewScope(QStringLiteral("mlt"), form));
    EXPECT_EQ(host_.messages(), QStringList{QStringLiteral("Hiba a \nselect * from mlt végrehajtásakor!")});
    EXPECT_EQ(tav::test::readFile(copy_), table);
    EXPECT_EQ(tav::test::readFile(work_.filePath(QStringLiteral("Common/mlt_.fpt"))), memo);
    // With its old date the copy remains stale, so a later load will try the server again.
    EXPECT_EQ(fileModified(copy_), dated);
    EXPECT_EQ(commonFiles(), (QStringList{QStringLiteral("mlt_.dbf"), QStringLiteral("mlt_.fpt")}));
}

TEST_F(LocalCache, AStaleCopyIsRenewedWhileAnotherProgramHoldsItOpen)
{
    std::shared_ptr<DataScope> form;
    ASSERT_TRUE(susexInNewScope(QStringLiteral("mlt"), form));
    const int rows = form->set(QStringLiteral("mlt"))->recCount();
    addRowStampedTomorrow();
    {
        const tav::test::LockingProcess other(copy_, kOpenLockOffset);
        // Without the lock really held, the load below would prove nothing.
        ASSERT_TRUE(other.locked());
        ASSERT_TRUE(susexInNewScope(QStringLiteral("mlt"), form));
    }
    // Opened after the block, when the other process has let go of its lock.
    const TableOpenResult renewed = LocalTable::open(copy_);
    ASSERT_TRUE(renewed.ok());
    EXPECT_EQ(renewed.store->rowCount(), rows + 1);
    EXPECT_TRUE(host_.calls().isEmpty());
}

TEST_F(LocalCache, OnlyPlainTableNamesReachTheServer)
{
    for (const char *name : {"mlt; drop table ceg", "mlt--", "[mlt]", ""}) {
        SCOPED_TRACE(name);
        host_.clear();
        EXPECT_FALSE(suse(SqlCaller{&scope_, nullptr}, QString::fromLatin1(name)));
        EXPECT_FALSE(susex(SqlCaller{&scope_, nullptr}, QString::fromLatin1(name)));
        // One box for suse and one for susex.
        ASSERT_EQ(host_.calls().size(), 2);
        EXPECT_EQ(host_.calls().first().style, msgbox::IconStop);
    }
    EXPECT_FALSE(workFileExists(QStringLiteral("hiba.sql")));
    // The ceg table still has its row, so the drop in the first name was not run.
    ASSERT_TRUE(suse(SqlCaller{&scope_, nullptr}, QStringLiteral("ceg")));
    EXPECT_EQ(scope_.set(QStringLiteral("ceg"))->recCount(), 1);
}

}  // namespace
