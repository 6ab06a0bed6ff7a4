// The update form on the demo database: a package written by the test,
// picked in the file dialog, unpacked and brought into the database.

#include "maintenance/frissit.h"
#include "update_fixture.h"

#include "platform/qt_app.h"
#include "platform/state/public_variables.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace tav::test {
namespace {

TEST(UpdatePackageName, EndsInTheFifteenCharactersInAnyCase)
{
    // The ending is tasql_friss.zip, fifteen characters. Anything may come before it, as in
    // 2025_tasql_friss.zip, but "asql_friss.zip" has only fourteen, and in "tasql_friss1.zip" the
    // 1 breaks the ending.
    struct Case {
        const char *path;
        bool accepted;
    } cases[] = {
        {"/home/gazda/TASQL_FRISS.ZIP", true},     {"/tmp/2025_tasql_friss.zip", true},
        {"C:\\Le tolt\\Tasql_Friss.Zip", true},     {"/tmp/tasql_friss1.zip", false},
        {"/tmp/tasql_friss.zip.bak", false},        {"/tmp/asql_friss.zip", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isUpdatePackage(QString::fromLatin1(c.path)), c.accepted) << c.path;
}

// The structures of the fixture package: a new table with an identity and a
// computed last field, and `partner`, which the database holds as PARTNER
// with two rows and a view on it.
QList<Row> fixtureTlt(const QString &partnerIndex = QStringLiteral("nev"))
{
    // `partnerIndex` is the field that the index p_nev is made on; a test passes a field that does
    // not exist to make this step fail. The trigger text here is written for SQL Server, and a
    // test that wants it on SQLite adds a file under sqlite/triggers.
    return {tltRow({501, QStringLiteral("tkonyv"), {}, {}}),
            tltRow({502, QStringLiteral("partner"),
                    QStringLiteral("CREATE TRIGGER [dbo].[tr_partner] ON [dbo].[partner] AFTER INSERT AS select 1"),
                    {{QStringLiteral("p_nev"), partnerIndex, false}, {QStringLiteral("p_varos"), QStringLiteral("varos"), false}}}),
            tltRow({503, QStringLiteral("vw_p"), {}, {}, QStringLiteral("V")})};
}

QList<Row> fixtureMlt()
{
    return {mltRow({QStringLiteral("tkonyv"), 1, QStringLiteral("konyvid"), QStringLiteral("02"), 4, 0, QStringLiteral("I"), {}, {}, {}, 9001}),
            mltRow({QStringLiteral("tkonyv"), 3, QStringLiteral("ertek"), QStringLiteral("03"), 12, 2, {}, {}, {}, {}, 9003}),
            mltRow({QStringLiteral("tkonyv"), 2, QStringLiteral("nev"), QStringLiteral("01"), 30, 0, {}, {}, QStringLiteral("N"), QStringLiteral("'?'"), 9002}),
            mltRow({QStringLiteral("tkonyv"), 4, QStringLiteral("dupla"), QStringLiteral("03"), 12, 2, QStringLiteral("C"), QStringLiteral("ertek * 2"), {}, {}, 9004}),
            mltRow({QStringLiteral("partner"), 1, QStringLiteral("partnerid"), QStringLiteral("02"), 4, 0, QStringLiteral("I"), {}, {}, {}, 9101}),
            mltRow({QStringLiteral("partner"), 2, QStringLiteral("nev"), QStringLiteral("01"), 40, 0, {}, QStringLiteral("A\r\n\r\nB\r\n"), {}, {}, 9102}),
            mltRow({QStringLiteral("partner"), 3, QStringLiteral("varos"), QStringLiteral("01"), 30, 0, {}, {}, {}, {}, 9103}),
            mltRow({QStringLiteral("partner"), 4, QStringLiteral("felvitt"), QStringLiteral("04"), 8, 0, {}, {}, {}, QStringLiteral("getdate()"), 9104}),
            mltRow({QStringLiteral("partner"), 5, QStringLiteral("kod"), QStringLiteral("02"), 4, 0, {}, {}, {}, {}, 9105})};
}

class FrissitTest : public UpdateTest {
protected:
    // This PARTNER is behind the package: nev holds 10 characters instead of 40, and varos and
    // felvitt are missing. The two rows, the view and the nocase collation are there to be kept
    // through the change. The mlt row has the key of the package's nev row and a validpar that the
    // package does not set.
    void SetUp() override
    {
        UpdateTest::SetUp();
        // The package's own PARTNER stands in for the demo's.
        database_.sqlite(QStringLiteral(
            "drop table PARTNER;"
            "create table PARTNER (partnerid integer primary key autoincrement, nev varchar(10) collate nocase, "
            "kod decimal(4,0));"
            "insert into PARTNER (nev, kod) values ('Kis Kft', 1), ('Nagy Bt', 2);"
            "create view vw_p as select nev from PARTNER;"
            "insert into mlt (sltid, strunev, field_name, validpar) values (9102, 'partner', 'nev', 'not empty(nev)');"));
    }

    frissit *openForm()
    {
        // A refused form is reported with the messages told so far and comes back as null, so
        // callers check it before going on. The quit action only counts, otherwise the first
        // finished update would end the test process.
        frissit *form = a_form::create(new frissit({}));
        EXPECT_NE(form, nullptr) << host_.messages().join(QLatin1Char('|')).toStdString();
        if (!form)
            return nullptr;
        form->setQuitAction([this] { ++quits_; });
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
        return form;
    }
    void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    // Runs the update with `zip` picked in the file dialog.
    void run(frissit *form, const QString &zip)
    {
        // Old messages are dropped so that last() speaks of this run alone. The path must wait in
        // the queue before the click, as the dialog is asked during it. A run that gets to its
        // steps deletes the package, so each run needs a newly written one.
        host_.clear();
        host_.queuePath(zip);
        click(form->rendben);
    }
    QString messages() const { return host_.messages().join(QLatin1Char('|')); }

    int quits_ = 0;
};

TEST_F(FrissitTest, BringsTheTablesAndTheDictionaryToThePackagesLevelAndQuits)
{
    // Here the package also brings the trigger in SQLite's own language. Its effect, kod = 7 on a
    // new row, is easy to see below.
    Package p = package(fixtureTlt(), fixtureMlt());
    p.files.insert(QStringLiteral("sqlite/triggers/tr_partner.sql"),
                   "create trigger tr_partner after insert on partner begin update partner set kod = 7 "
                   "where partnerid = new.partnerid; end");
    const QString zip = writePackage(p);
    frissit *form = openForm();
    ASSERT_NE(form, nullptr);
    run(form, zip);
    EXPECT_EQ(host_.messages().last(), QStringLiteral("Kész! Kilépek")) << messages().toStdString();
    EXPECT_EQ(quits_, 1);

    // The new table: identity, columns in `sorrend` order, no computed column yet.
    EXPECT_EQ(value(QStringLiteral("select group_concat(name, ',') from pragma_table_info('tkonyv')")),
              QStringLiteral("konyvid,nev,ertek"));
    // Only ertek is given, so konyvid has to come from the identity and nev from its default: 1
    // and ?.
    database_.sqlite(QStringLiteral("insert into tkonyv (ertek) values (2.5)"));
    EXPECT_EQ(value(QStringLiteral("select konyvid || ':' || nev from tkonyv")), QStringLiteral("1:?"));
    // PARTNER: widened and extended, rows kept, the view and the new trigger working.
    EXPECT_EQ(value(QStringLiteral("select type from pragma_table_info('PARTNER') where name = 'nev'")),
              QStringLiteral("VARCHAR (40)"));
    // The package describes kod with the same length, so the column keeps the type text it had,
    // while the widened nev got a new one.
    EXPECT_EQ(value(QStringLiteral("select type from pragma_table_info('PARTNER') where name = 'kod'")),
              QStringLiteral("decimal(4,0)"));
    // Two rows are still there, and the 1 says that felvitt, a column new to them, was filled from
    // its default.
    EXPECT_EQ(value(QStringLiteral("select count(*) || ',' || max(felvitt is not null) from PARTNER")), QStringLiteral("2,1"));
    EXPECT_EQ(value(QStringLiteral("select group_concat(nev, ',') from vw_p")), QStringLiteral("Kis Kft,Nagy Bt"));
    // The lower-case search finds "Kis Kft" only if the nocase collation outlived the widening of
    // the column.
    EXPECT_EQ(value(QStringLiteral("select count(*) from PARTNER where nev = 'kis kft'")), QStringLiteral("1"));
    database_.sqlite(QStringLiteral("insert into PARTNER (nev) values ('Új Zrt')"));
    EXPECT_EQ(value(QStringLiteral("select kod from PARTNER where nev = 'Új Zrt'")), QStringLiteral("7"));
    // Indexes that SQLite makes by itself have no SQL text and are left out. The others are named
    // by table and tag, so the tag p_nev on partner gives partner_p_nev.
    EXPECT_EQ(value(QStringLiteral("select group_concat(name, ',') from (select name from sqlite_master where "
                                   "type = 'index' and tbl_name = 'PARTNER' and sql is not null order by name)")),
              QStringLiteral("partner_p_nev,partner_p_varos"));

    // The dictionary: the package's rows, value lists joined, validpar kept.
    EXPECT_EQ(value(QStringLiteral("select group_concat(tltid || strunev || evfuggo || realtabla, ',') from tlt")),
              QStringLiteral("501tkonyv01,502partner01,503vw_p00"));
    // Four fields of tkonyv and five of partner make nine, so the rows the demo had are gone and
    // the seeded row 9102 was replaced, not added to.
    EXPECT_EQ(value(QStringLiteral("select count(*) from mlt")), QStringLiteral("9"));
    // The value list came as lines with a blank one between them; it is stored as A,B with the
    // empty lines dropped. validpar is carried over from the old row with the same key.
    EXPECT_EQ(value(QStringLiteral("select ertekmezo || '|' || validpar from mlt where sltid = 9102")),
              QStringLiteral("A,B|not empty(nev)"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from tablak where tablanev in ('tkonyv', 'partner', 'vw_p')")),
              QStringLiteral("3"));

    EXPECT_TRUE(workFiles().isEmpty()) << workFiles().join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(QFile::exists(zip));
    form->release();
}

TEST_F(FrissitTest, ASecondRunAddsTheComputedColumnAndChangesNothingElse)
{
    // The first run makes tkonyv without its computed column, and only a run that finds the table
    // already there adds it. The row put in between shows that the column also works for old rows:
    // ertek 4 gives dupla 8.
    frissit *form = openForm();
    ASSERT_NE(form, nullptr);
    run(form, writePackage(package(fixtureTlt(), fixtureMlt())));
    ASSERT_EQ(quits_, 1) << messages().toStdString();
    database_.sqlite(QStringLiteral("insert into tkonyv (nev, ertek) values ('a', 4)"));
    run(form, writePackage(package(fixtureTlt(), fixtureMlt())));
    EXPECT_EQ(quits_, 2) << messages().toStdString();
    EXPECT_EQ(value(QStringLiteral("select dupla from tkonyv")), QStringLiteral("8"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from PARTNER")), QStringLiteral("2"));
    form->release();
}

TEST_F(FrissitTest, AnIndexThatCannotBeMadeStopsTheStepAndKeepsTheDictionary)
{
    const QString before = value(QStringLiteral("select count(*) from tlt"));
    frissit *form = openForm();
    ASSERT_NE(form, nullptr);
    // The index p_nev is asked for on a field that partner does not have, so creating it must
    // fail.
    const QString zip = writePackage(package(fixtureTlt(QStringLiteral("nincsilyen")), fixtureMlt()));
    run(form, zip);
    EXPECT_TRUE(messages().contains(QStringLiteral("partner index nem készült el!"))) << messages().toStdString();
    EXPECT_EQ(host_.messages().last(), QStringLiteral("Sajnos hiba keletkezett a művelet során"));
    EXPECT_EQ(quits_, 0);
    // The dictionary is brought in after the tables and indexes, so a failed index leaves it as it
    // was.
    EXPECT_EQ(value(QStringLiteral("select count(*) from tlt")), before);
    EXPECT_TRUE(workFiles().isEmpty());
    // The package and the work files go even when a step fails, but the form stays open and does
    // not quit.
    EXPECT_FALSE(QFile::exists(zip));
    EXPECT_TRUE(form->isVisible());
    form->release();
}

TEST_F(FrissitTest, AFailingDictionaryRowKeepsTheOldDictionary)
{
    const QString tlt = value(QStringLiteral("select group_concat(tltid, ',') from tlt"));
    const QString mlt = value(QStringLiteral("select count(*) from mlt"));
    QList<Row> fields = fixtureMlt();
    // The key 9101 is already used by partnerid in the same package, so the copy of mlt fails on
    // this last row after the others went in.
    fields << mltRow({QStringLiteral("partner"), 6, QStringLiteral("kod2"), QStringLiteral("02"), 4, 0, {}, {}, {}, {}, 9101});
    frissit *form = openForm();
    ASSERT_NE(form, nullptr);
    run(form, writePackage(package(fixtureTlt(), fields)));
    EXPECT_TRUE(messages().contains(QStringLiteral("MLT tábla másolása nem futott le:"))) << messages().toStdString();
    EXPECT_EQ(host_.messages().last(), QStringLiteral("Sajnos hiba keletkezett a művelet során"));
    // tlt must be the old one as well, although only mlt failed: the two are replaced together or
    // not at all.
    EXPECT_EQ(value(QStringLiteral("select group_concat(tltid, ',') from tlt")), tlt);
    EXPECT_EQ(value(QStringLiteral("select count(*) from mlt")), mlt);
    EXPECT_FALSE(form->hibak->toPlainText().isEmpty());
    form->release();
}

TEST_F(FrissitTest, ATableThatCannotBeCreatedIsNamedInTheEditBox)
{
    QList<Row> tlt{tltRow({601, QStringLiteral("rossz"), {}, {}})};
    // An identity column that is not the first: SQLite refuses a second key.
    QList<Row> mlt{mltRow({QStringLiteral("rossz"), 1, QStringLiteral("a"), QStringLiteral("02"), 4, 0, QStringLiteral("I"), {}, {}, {}, 9201}),
                   mltRow({QStringLiteral("rossz"), 2, QStringLiteral("b"), QStringLiteral("02"), 4, 0, QStringLiteral("I"), {}, {}, {}, 9202})};
    frissit *form = openForm();
    ASSERT_NE(form, nullptr);
    run(form, writePackage(package(tlt, mlt)));
    // The failure has to come right after the question, with no other message between them.
    EXPECT_TRUE(messages().startsWith(QStringLiteral("Mindenki kilépett a Tavirka rendszerből?|Nem jött létre a rossz tábla!")))
        << messages().toStdString();
    // The edit box holds nothing but the name of the table that could not be made.
    EXPECT_EQ(form->hibak->toPlainText().trimmed(), QStringLiteral("rossz"));
    EXPECT_EQ(host_.messages().last(), QStringLiteral("Sajnos hiba keletkezett a művelet során"));
    form->release();
}

TEST_F(FrissitTest, AnEntryLeavingTheWorkFolderStopsTheRunBeforeAnyStep)
{
    const QString before = value(QStringLiteral("select count(*) from tlt"));
    Package p = package(fixtureTlt(), fixtureMlt());
    // The file is first added under a normal name, and its entry is then renamed to point one
    // level up. Unpacked into the frissit folder, it would land directly in the work folder, which
    // is where the check below looks for it.
    p.files.insert(QStringLiteral("xx/kivul.txt"), "x");
    p.renamedEntries.insert(QStringLiteral("xx/kivul.txt"), QStringLiteral("../kivul.txt"));
    const QString zip = writePackage(p);
    frissit *form = openForm();
    ASSERT_NE(form, nullptr);
    run(form, zip);
    EXPECT_TRUE(host_.messages().last().startsWith(QStringLiteral("A frissítő csomag nem bontható ki:\n")))
        << messages().toStdString();
    EXPECT_EQ(value(QStringLiteral("select count(*) from tlt")), before);
    // The run stopped while unpacking, before any step, so the package is kept, unlike after a
    // failed step.
    EXPECT_TRUE(QFile::exists(zip));
    EXPECT_FALSE(QFile::exists(QDir(work_.path()).filePath(QStringLiteral("kivul.txt"))));
    EXPECT_EQ(quits_, 0);
    form->release();
}

TEST_F(FrissitTest, NothingHappensWithoutTheRightAnswerUserOrFile)
{
    const QString zip = writePackage(package(fixtureTlt(), fixtureMlt()));
    const QString wrongName = writePackage(package(fixtureTlt(), fixtureMlt()), QStringLiteral("tasql_friss2.zip"));
    // The form is opened once as an administrator and used for all cases, so the right must be
    // checked again at the click, when the user has already changed.
    frissit *form = openForm();
    ASSERT_NE(form, nullptr);
    struct Case {
        const char *what;
        int answer;
        int user;
        QString path;
        const char *lastMessage;
    } cases[] = {
        {"No to the question", msgbox::AnswerNo, 1, zip, "Mindenki kilépett a Tavirka rendszerből?"},
        {"a user of group 3", msgbox::AnswerYes, 2, zip, "Rendszergazdai jog szükséges a frissítéshez!"},
        {"a user without a row", msgbox::AnswerYes, 99, zip, "Rendszergazdai jog szükséges a frissítéshez!"},
        {"no file chosen", msgbox::AnswerYes, 1, {}, "Mindenki kilépett a Tavirka rendszerből?"},
        {"another file", msgbox::AnswerYes, 1, wrongName, "Ez nem az a file amit keresek!"},
    };
    for (const Case &c : cases) {
        host_.clear();
        host_.queueAnswer(c.answer);
        publicVariables().useridm = c.user;
        // An empty path stands for a dialog closed without a choice, so nothing is queued for it.
        if (!c.path.isEmpty())
            host_.queuePath(c.path);
        click(form->rendben);
        EXPECT_EQ(host_.messages().last().toStdString(), c.lastMessage) << c.what;
        // Tells whether the dialog was reached. With Yes and user 1 it was, so no path is left
        // over; otherwise the queued path is still waiting and the count is 1. For "no file
        // chosen" nothing was queued, so it is 0 as well.
        EXPECT_EQ(host_.unusedPaths(), c.answer == msgbox::AnswerYes && c.user == 1 ? 0 : qsizetype(!c.path.isEmpty())) << c.what;
    }
    EXPECT_TRUE(QFile::exists(zip));
    EXPECT_TRUE(QFile::exists(wrongName));
    // The folder for unpacking was not even made, so none of the cases got as far as opening the
    // package.
    EXPECT_FALSE(QDir(work_.path()).exists(QStringLiteral("frissit")));
    EXPECT_EQ(quits_, 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from sqlite_master where name = 'tkonyv'")), QStringLiteral("0"));
    form->release();
}

}  // namespace
}  // namespace tav::test
