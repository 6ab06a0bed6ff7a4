// The backup form on the demo database: SQLite's copy of the file through
// the real ODBC driver, and the SQL Server statements as produced.

#include "maintenance/backup.h"
#include "update_fixture.h"

#include "db/backup_statements.h"
#include "db/dialect.h"
#include "platform/state/clock.h"
#include "platform/state/public_variables.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <sqlite3.h>

namespace tav::test {
namespace {

// The zeros keep names apart and in day order: without them 15 January and 5 November 2025 would
// both give 2025115, while here 5 January gives 20250105.
TEST(BackupName, IsTheDayWithTwoDigitMonthAndDay)
{
    EXPECT_EQ(backupFileName(QDate(2025, 1, 5)), QStringLiteral("tsql_20250105.bak"));
    EXPECT_EQ(backupFileName(QDate(2025, 12, 31)), QStringLiteral("tsql_20251231.bak"));
}

TEST(BackupPath, JoinsFolderAndFileWithOneSeparator)
{
    // `local` decides the separator only where the folder holds none: "Mentes" gets a backslash
    // when false and a slash when true. "/var/opt/mssql/backup" gets a slash although it is not
    // local, because it already uses slashes. A folder ending in either sign gets nothing added,
    // and an empty one gives the bare file name, since a leading separator would point to the
    // root.
    struct Case {
        const char *folder;
        bool local;
        const char *path;
    } cases[] = {
        {"D:\\Mentes", false, "D:\\Mentes\\tsql.bak"}, {"D:\\Mentes\\", false, "D:\\Mentes\\tsql.bak"},
        {" D:\\Mentes\\ ", false, "D:\\Mentes\\tsql.bak"}, {"/var/opt/mssql/backup", false, "/var/opt/mssql/backup/tsql.bak"},
        {"Mentes", false, "Mentes\\tsql.bak"},          {"Mentes", true, "Mentes/tsql.bak"},
        {"Mentes/", true, "Mentes/tsql.bak"},           {"Mentes\\", true, "Mentes\\tsql.bak"},
        {"", true, "tsql.bak"},
    };
    // The file name is passed with blanks around it in each case, so every row also checks that
    // the name is trimmed.
    for (const Case &c : cases)
        EXPECT_EQ(backupPath(QString::fromLatin1(c.folder), QStringLiteral(" tsql.bak "), c.local).toStdString(), c.path)
            << c.folder;
}

TEST(BackupStatements, SqlServerTakesThePathAsAMarkerAndChangesNoRecoveryModel)
{
    // The path stays a marker to be bound, so signs in it cannot end the SQL text. The database
    // name is written into the text twice and follows two rules: as an identifier `]` is doubled,
    // as a literal the apostrophe is. Ta]v'x therefore becomes [Ta]]v'x] in one place and Ta]v''x
    // in the other.
    EXPECT_EQ(db::backupStatement(QStringLiteral("Tavirka")).toStdString(),
              "BACKUP DATABASE [Tavirka] TO  DISK = ?path WITH NOFORMAT, NOINIT,  NAME = N'+Tavirka-Full Database Backup', "
              "SKIP, NOREWIND, NOUNLOAD,  STATS = 10");
    // A name the server allows but DDL would not: quoted both ways.
    EXPECT_EQ(db::backupStatement(QStringLiteral("Ta]v'x")).toStdString(),
              "BACKUP DATABASE [Ta]]v'x] TO  DISK = ?path WITH NOFORMAT, NOINIT,  NAME = N'+Ta]v''x-Full Database Backup', "
              "SKIP, NOREWIND, NOUNLOAD,  STATS = 10");
    EXPECT_EQ(db::recoveryModelQuery().toStdString(), "select recovery_model_desc from sys.databases where name = ?dbname");
    EXPECT_EQ(db::logFileQuery().toStdString(), "select name from sys.database_files where type = 1");
    EXPECT_EQ(db::shrinkFileStatement(QStringLiteral("Tavirka_konyveles_2025_log_file")).toStdString(),
              "dbcc ShrinkFile(N'Tavirka_konyveles_2025_log_file')");
    // The SQL Server dialect sends them as they are.
    EXPECT_EQ(db::sqlServerDialect().rewrite(db::backupStatement(QStringLiteral("T"))),
              QStringList{db::backupStatement(QStringLiteral("T"))});
    // SQLite has no BACKUP statement, so its dialect swaps the whole text for `vacuum into`. The
    // marker is still called ?path, so the same bound value fits both databases.
    EXPECT_EQ(db::sqliteDialect().rewrite(db::backupStatement(QStringLiteral("T"))), QStringList{QStringLiteral("vacuum into ?path")});
}

class BackupTest : public UpdateTest {
protected:
    // The clock stands still on 5 January 2025, which is why the tests can expect
    // tsql_20250105.bak. The folder Mentes is made here because it is the one the form proposes,
    // and a backup into a missing folder leaves no file.
    void SetUp() override
    {
        UpdateTest::SetUp();
        clock_ = std::make_unique<TestClock>(QDateTime(QDate(2025, 1, 5), QTime(10, 0)));
        ASSERT_TRUE(QDir(work_.path()).mkpath(QStringLiteral("Mentes")));
    }
    // Taken down in the reverse order of the set-up: the clock goes first, then what the base
    // fixture built.
    void TearDown() override
    {
        clock_.reset();
        UpdateTest::TearDown();
    }
    // Gives null when the form refuses to open, which the administrator test relies on, so callers
    // check the result before using it. Waiting until the window is exposed lets the mouse clicks
    // that follow reach a shown widget.
    backup *openForm()
    {
        backup *form = a_form::create(new backup({}));
        if (form) {
            form->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
        }
        return form;
    }
    void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    QString work(const QString &name) const { return QDir(work_.path()).filePath(name); }
    // Table name and row count of every table of an SQLite file.
    static QString tables(const QString &file)
    {
        // Gives text such as "a=2,b=0", sorted by name so that two files can be compared as
        // strings. The file is opened read-only, so a missing backup is not created as an empty
        // database; it gives an empty text instead.
        sqlite3 *db = nullptr;
        QStringList out;
        if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt *names = nullptr;
            sqlite3_prepare_v2(db, "select name from sqlite_master where type = 'table' order by name", -1, &names, nullptr);
            while (sqlite3_step(names) == SQLITE_ROW) {
                const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(names, 0)));
                sqlite3_stmt *count = nullptr;
                // A table name cannot be bound as a parameter, so it is put into the text in
                // double quotes. Each table needs its own statement, while `names` stays open in
                // the middle of its rows.
                sqlite3_prepare_v2(db, QStringLiteral("select count(*) from \"%1\"").arg(name).toUtf8().constData(), -1,
                                   &count, nullptr);
                sqlite3_step(count);
                out << name + QLatin1Char('=') + QString::number(sqlite3_column_int(count, 0));
                sqlite3_finalize(count);
            }
            // Statements must be finalized before the close: sqlite3_close refuses a connection
            // that still has some and leaves it open.
            sqlite3_finalize(names);
        }
        sqlite3_close(db);
        return out.join(QLatin1Char(','));
    }

    std::unique_ptr<TestClock> clock_;
};

TEST_F(BackupTest, OnlyAnAdministratorOpensTheForm)
{
    // In the demo data user 2 belongs to another group and user 99 has no row at all. Both must be
    // refused while the form is being created, so no form comes back and exactly one message is
    // told.
    for (int user : {2, 99}) {
        host_.clear();
        publicVariables().useridm = user;
        EXPECT_EQ(openForm(), nullptr) << user;
        EXPECT_EQ(host_.messages(), QStringList{QStringLiteral("Rendszergazdai jog szükséges a frissítéshez!")}) << user;
    }
    publicVariables().useridm = 1;
    backup *form = openForm();
    ASSERT_NE(form, nullptr);
    // The proposed folder ends in a backslash, yet the next test finds the file at
    // Mentes/tsql_20250105.bak in the work folder.
    EXPECT_EQ(form->utvonal->text(), QStringLiteral("Mentes\\"));
    EXPECT_EQ(form->filenev->text(), QStringLiteral("tsql_20250105.bak"));
    form->release();
}

TEST_F(BackupTest, ABackupOpensAsTheSameDatabaseAndASecondOneGetsANameOfItsOwn)
{
    const QString before = tables(database_.file());
    // A finished backup may delete the form, and QPointer then turns null where a plain pointer
    // would dangle.
    QPointer<backup> form = openForm();
    ASSERT_FALSE(form.isNull());
    host_.clear();
    click(form->rendben);
    const QString first = work(QStringLiteral("Mentes/tsql_20250105.bak"));
    EXPECT_EQ(host_.messages(), (QStringList{QStringLiteral("Mindenki kilépett a Tavirka rendszerből?"),
                                             QStringLiteral("Mentés megtörtént!\n") + first}));
    ASSERT_TRUE(QFile::exists(first));
    EXPECT_EQ(tables(first), before);
    // Lets pending events run, so that a close or delete put off to the event loop has happened
    // before the form is looked at.
    QTest::qWait(0);
    EXPECT_TRUE(form.isNull() || !form->isVisible());

    // The extra row makes the two backups differ. The clock has not moved, so the same name is
    // proposed again; the second copy must go to the name with _2 and hold the new row, while the
    // first still matches the counts taken at the start.
    database_.sqlite(QStringLiteral("insert into ugroup (ugroupnev) values ('Vendég')"));
    form = openForm();
    ASSERT_FALSE(form.isNull());
    click(form->rendben);
    EXPECT_EQ(tables(work(QStringLiteral("Mentes/tsql_20250105_2.bak"))), tables(database_.file()));
    EXPECT_EQ(tables(first), before);
}

TEST_F(BackupTest, TheTypedFolderReachesTheCopyUnchangedAndAFailureKeepsTheFormOpen)
{
    // An apostrophe in the folder would end an SQL literal early if the path were written into the
    // statement.
    ASSERT_TRUE(QDir(work_.path()).mkpath(QStringLiteral("Ment'es")));
    backup *form = openForm();
    ASSERT_NE(form, nullptr);
    form->utvonal->setText(QStringLiteral("Ment'es"));
    click(form->rendben);
    EXPECT_TRUE(QFile::exists(work(QStringLiteral("Ment'es/tsql_20250105.bak")))) << host_.messages().join('|').toStdString();

    form = openForm();
    ASSERT_NE(form, nullptr);
    host_.clear();
    // This folder does not exist, so the copy fails. Only the number of messages is checked, the
    // question and one more, as the wording of the failure is left open.
    form->utvonal->setText(QStringLiteral("nincs\\ilyen"));
    click(form->rendben);
    EXPECT_EQ(host_.messages().size(), 2) << host_.messages().join('|').toStdString();
    EXPECT_FALSE(QFile::exists(work(QStringLiteral("nincs/ilyen/tsql_20250105.bak"))));
    EXPECT_TRUE(form->isVisible());

    // The same form is used again after the failure. The successful copy above went to Ment'es, so
    // a file in Mentes could only come from this click, which the answer No must stop.
    host_.clear();
    host_.queueAnswer(msgbox::AnswerNo);
    form->utvonal->setText(QStringLiteral("Mentes"));
    click(form->rendben);
    EXPECT_EQ(host_.messages(), QStringList{QStringLiteral("Mindenki kilépett a Tavirka rendszerből?")});
    EXPECT_FALSE(QFile::exists(work(QStringLiteral("Mentes/tsql_20250105.bak"))));
    form->release();
}

}  // namespace
}  // namespace tav::test
