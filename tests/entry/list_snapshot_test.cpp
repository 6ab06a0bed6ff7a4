/*
 * Checks when a form may show its list from a snapshot file and when it must read the server.
 * Closing such a form writes the snapshot; the next opening compares the file's time with the
 * table's stamp in the change register tablak, and the number of rows with what the form would
 * read now. A test therefore leaves a snapshot first, then changes the data, the stamp, the file
 * or the year, and opens again. The flag toltsd tells whether the list was due to be loaded anew.
 */
#include "cikk_fixture.h"
#include "platform/table/local_table.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTimer>

namespace tav {
namespace {

using test::cikk_form;

// A form that keeps its list in the snapshot file between openings.
class big_cikk_form : public cikk_form {
public:
    // Set in the constructor, so that it already holds when the form is opened.
    big_cikk_form(const FormArguments &arguments, QWidget *parent) : cikk_form(arguments, parent) { big_file = true; }
};

class ListSnapshot : public test::CikkFormTest {
protected:
    void SetUp() override
    {
        CikkFormTest::SetUp();
        describeCikk();
        // The stamp lies far in the past, so a snapshot written during a test counts as fresh
        // until stamp() moves it or the file's time is changed.
        sql(QStringLiteral("insert into tablak (tablanev, valtozott) values ('CIKK', '2000-01-01 00:00:00')"));
    }
    QString snapshot(const QString &name = QStringLiteral("cikk_form7.dbf")) const { return workPath(name); }
    void stamp(const char *changed) const
    {
        sql(QStringLiteral("update tablak set valtozott = '%1' where tablanev = 'CIKK'").arg(QString::fromLatin1(changed)));
    }
    // Opens and closes the form once, which leaves its snapshot.
    void leaveSnapshot()
    {
        auto form = open<big_cikk_form>();
        ASSERT_TRUE(form);
        form->release();
        // A failed ASSERT ends only this helper and not the calling test, which would then go on
        // without a snapshot.
        ASSERT_TRUE(QFile::exists(snapshot()));
    }
    static QString listName(const a_forms &form, int recno)
    {
        // Moves the list to the record and leaves it there.
        form.list()->go(recno);
        return form.list()->value(QStringLiteral("nev"))->text().trimmed();
    }
};

TEST_F(ListSnapshot, FreshnessAgainstTheChangeRegisterToTheSecond)
{
    leaveSnapshot();
    QFile file(snapshot());
    // setFileTime needs an open file, and ReadWrite opens it without cutting it to nothing as
    // WriteOnly would.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 6, 1), QTime(10, 20, 30)), QFileDevice::FileModificationTime));
    file.close();
    struct Case {
        const char *changed;
        bool stale;
    };
    // Only a change later than the file makes it stale: with the file at 10:20:30, a stamp of
    // 10:20:31 does, while the same second still counts as fresh.
    const Case cases[] = {
        {"2026-06-01 10:20:31", true},  {"2026-06-01 10:20:30", false}, {"2026-06-01 10:20:29", false},
        {"2026-06-02 00:00:00", true},  {"2026-05-31 23:59:59", false},
    };
    for (const Case &c : cases) {
        stamp(c.changed);
        QDir(workPath(QStringLiteral("Common"))).removeRecursively();  // tablak is read anew
        auto form = open<big_cikk_form>();
        ASSERT_TRUE(form) << c.changed;
        EXPECT_EQ(form->toltsd, c.stale) << c.changed;
        form->big_file = false;  // leave the file and its time alone
        form->release();
    }
}

TEST_F(ListSnapshot, AFreshSnapshotOfTheSameCountStandsForTheList)
{
    leaveSnapshot();
    // The row changes but neither the stamp nor the count does, so nothing tells the form that its
    // snapshot is out of date. The old name in the list is what proves where the list came from.
    sql(QStringLiteral("update cikk set nev = 'Alma 2' where kod = 'C1'"));
    auto form = open<big_cikk_form>();
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->toltsd);
    EXPECT_EQ(form->big_file_reccount, 3);
    EXPECT_EQ(listName(*form, 1), QStringLiteral("Alma")) << "the list came from the snapshot";
    EXPECT_EQ(form->nev->text(), QStringLiteral("Alma 2")) << "the shown row is read from the server";
    EXPECT_EQ(form->list()->orderName(), QStringLiteral("cikkid"));
    form->release();

    // A change stamped after the snapshot was written: the list is read anew.
    stamp("2099-01-01 00:00:00");
    form = open<big_cikk_form>();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->toltsd);
    EXPECT_EQ(listName(*form, 1), QStringLiteral("Alma 2"));
}

TEST_F(ListSnapshot, ADifferentCountReadsTheServerAndTheLargerListIsWrittenBack)
{
    leaveSnapshot();
    // The stamp stays old here, so the snapshot passes by its time and only the count, three
    // against four, sends the form to the server.
    sql(QStringLiteral("insert into cikk (kod, nev) values ('C4', 'Szilva')"));
    auto form = open<big_cikk_form>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->list()->recCount(), 4);
    form->release();
    const TableOpenResult written = LocalTable::open(snapshot());
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(written.store->rowCount(), 4);
}

TEST_F(ListSnapshot, TheCountIsThatOfWhatTheFormReads)
{
    leaveSnapshot();
    // The same count in the table, but the form's condition now reads fewer rows.
    struct filtered_form : big_cikk_form {
        // The form shares the snapshot of its base class, with three rows in it, while its own
        // condition leaves one; comparing with the whole table would have let the snapshot
        // through.
        filtered_form(const FormArguments &a, QWidget *p) : big_cikk_form(a, p) { spec_filter = QStringLiteral("CIKK.ar > 100"); }
    };
    auto form = open<filtered_form>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->list()->recCount(), 1);
}

TEST_F(ListSnapshot, APerYearFormKeepsOneSnapshotPerYear)
{
    // The views overlap on purpose: with three articles, 2026 holds 1 and 2, and 2027 holds 2 and
    // 3. Both count two rows, so the count cannot tell the years apart and only a file name with
    // the year can.
    sql(QStringLiteral("delete from tlt; delete from mlt;"
                       "create view vw_CIKK2026 as select * from cikk where cikkid < 3;"
                       "create view vw_CIKK2027 as select * from cikk where cikkid > 1;"));
    describe(QStringLiteral("CIKK"), {{"cikkid", "I", 10, 0, "I"}, {"nev", "C", 30}}, true);
    auto form = open<big_cikk_form>();
    ASSERT_TRUE(form);
    form->release();
    EXPECT_TRUE(QFile::exists(snapshot(QStringLiteral("cikk_form7_2026.dbf"))));

    publicVariables().cegevmc = QStringLiteral("2027");
    sql(QStringLiteral("update cikk set nev = 'Alma 2' where kod = 'C2'"));  // the same count in both years
    form = open<big_cikk_form>();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->toltsd) << "no snapshot of 2027 yet";
    EXPECT_EQ(form->sql_tabla, QStringLiteral("vw_CIKK2027"));
    EXPECT_EQ(listName(*form, 1), QStringLiteral("Alma 2"));
    EXPECT_EQ(listName(*form, 2), QStringLiteral("Körte"));
}

TEST_F(ListSnapshot, ADamagedSnapshotIsReportedAndTheListReadFromTheServer)
{
    leaveSnapshot();
    QFile file(snapshot());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("nem tábla");
    file.close();
    // Drops earlier messages, so that the one found below comes from this opening.
    ui_.clear();
    auto form = open<big_cikk_form>();
    ASSERT_TRUE(form);
    EXPECT_FALSE(ui_.messages().isEmpty());
    EXPECT_EQ(form->list()->recCount(), 3);
}

TEST_F(ListSnapshot, ASnapshotWithoutItsChangeRegisterRowRefusesTheForm)
{
    leaveSnapshot();
    sql(QStringLiteral("delete from tablak"));
    QDir(workPath(QStringLiteral("Common"))).removeRecursively();
    bool browsed = false;
    auto *poll = new QTimer(&test::qtApp());
    // Opening blocks in the modal window that shows the register, so the window has to be closed
    // from a timer running in its event loop. It is recognised by its object name.
    QObject::connect(poll, &QTimer::timeout, poll, [&browsed, poll] {
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->objectName() == u"tablak_browse") {
            browsed = true;
            poll->deleteLater();
            modal->close();
        }
    });
    poll->start(5);
    EXPECT_FALSE(open<big_cikk_form>());
    EXPECT_TRUE(browsed) << "the change register was shown";
    EXPECT_EQ(ui_.messages(), QStringList{QStringLiteral("Adatbázis hiba: nincs meg a TABLAK-ban a CIKK")});
    EXPECT_EQ(ui_.calls(ScriptedUiHost::Kind::MessageBox).first().style, 64);
}

TEST_F(ListSnapshot, AWriterKilledMidwayLeavesTheOldSnapshotWhole)
{
    leaveSnapshot();
    for (const int delayMs : {0, 15}) {
        QProcess writer;
        // The macro has to come from the build as a string literal, the path of a separate
        // program. That has to be its own process, as it is killed while writing.
        writer.start(QStringLiteral(TAV_SNAPSHOT_WRITER), {snapshot(), QStringLiteral("100000")});
        ASSERT_TRUE(writer.waitForStarted());
        ASSERT_TRUE(writer.waitForReadyRead(120000)) << "the writer begins";  // a loaded sanitizer build starts slowly
        // The kill falls at two points, at once and 15 ms after the writer reports that it has
        // begun.
        QThread::msleep(delayMs);
        writer.kill();
        // The process must be gone before the file is opened, or it might still be writing.
        writer.waitForFinished();
        const TableOpenResult opened = LocalTable::open(snapshot());
        ASSERT_TRUE(opened.ok()) << delayMs << " " << opened.error.message.toStdString();
        const int rows = opened.store->rowCount();
        // Either the old three rows or the full new list will do, as the writer may have finished
        // before the kill; any number between would be a half-written file. The second round may
        // start from the large list.
        EXPECT_TRUE(rows == 3 || rows == 100000) << delayMs << ": " << rows;
    }
}

}  // namespace
}  // namespace tav
