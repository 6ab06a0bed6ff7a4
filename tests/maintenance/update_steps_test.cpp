// The update's steps after the structure, each on a package folder and the
// demo database through the real SQLite ODBC driver.

#include "maintenance/update_step.h"
#include "maintenance/update_steps.h"
#include "update_fixture.h"

#include "platform/files/safe_zip.h"
#include "platform/state/public_variables.h"

#include <QDir>
#include <sqlite3.h>

namespace tav::test {
namespace {

// Takes the width as given, unlike the fixture's field(), which derives one from the type when it
// is 0.
Field column(const char *name, Type type, int width = 10, int decimals = 0)
{
    Field f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.width = width;
    f.decimals = decimals;
    return f;
}

Value t(const char *s)
{
    return Value::character(QString::fromUtf8(s));
}

Value n(std::int64_t i)
{
    return Value::number(i);
}

// Adds short names for what the step tests repeat. messages() joins the host's messages with "|",
// so one comparison checks their texts, number and order.
class StepTest : public ConnectedUpdateTest {
protected:
    void run(const Package &package, void (*step)(const UpdateStep &)) { runStep(package, step); }
    QString messages() const { return host_.messages().join(QLatin1Char('|')); }
    // Counterpart of value() for binary columns: the length comes from sqlite3_column_bytes(), so
    // zero bytes inside survive. NULL, no row and a failing statement all give an empty array.
    QByteArray blob(const QString &sql) const
    {
        sqlite3 *db = nullptr;
        sqlite3_open(database_.file().toUtf8().constData(), &db);
        sqlite3_stmt *statement = nullptr;
        QByteArray bytes;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            bytes = QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, 0)), sqlite3_column_bytes(statement, 0));
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return bytes;
    }
};

FieldList programsFields()
{
    return {column("PRGID", Type::Numeric, 4), column("PRGNAME", Type::Character, 20), column("PRGTITLE", Type::Character, 40),
            column("PNGNAME", Type::Character, 20)};
}

// Ships executables for tav_start and konyv alone, whatever rows are given, so a row with another
// name tests a missing exe. The .rtf exists just for konyv.
Package programsPackage(const QList<Row> &rows)
{
    Package p;
    p.tables.insert(QStringLiteral("dbf/programs"), {programsFields(), rows, {}});
    const QDateTime built(QDate(2025, 3, 14), QTime(9, 26, 53));
    for (const char *name : {"tav_start", "konyv"}) {
        const QString exe = QStringLiteral("exe/%1.exe").arg(QLatin1String(name));
        p.files.insert(exe, QByteArray("#!/bin/sh\necho ") + name + '\n');
        p.times.insert(exe, built);
    }
    p.files.insert(QStringLiteral("doc/konyv.rtf"), "{\\rtf1 Újdonságok}");
    return p;
}

TEST_F(StepTest, ExekStoresEachProgramZippedWithItsTimeAndKeepsOneWhoseExeIsMissing)
{
    // Id 8 is stored beforehand with two known bytes and has no exe in the package, so its prgzip
    // shows whether the old program was kept.
    database_.sqlite(QStringLiteral("insert into programs (prgid, prgname, prgtitle, prgzip) values (8, 'regi', 'Régi', x'0102')"));
    run(programsPackage({{n(0), t("tav_start"), t("Indító"), t("")},
                         {n(7), t("konyv"), t("Könyvelés"), t("konyv.png")},
                         {n(8), t("regi"), t("Régi"), t("")},
                         {n(9), t("../kint"), t("Kint"), t("")}}),
        exek);
    // Id 9 names a path outside the exe folder and gets the same message as a missing file. It is
    // absent from the ids checked next, whereas 8, already stored, stays.
    EXPECT_EQ(messages(), QStringLiteral("Nincs meg a(z) regi.exe file|Nincs meg a(z) ../kint.exe file"));
    EXPECT_EQ(value(QStringLiteral("select group_concat(prgid, ',') from (select prgid from programs order by prgid)")),
              QStringLiteral("0,7,8"));
    // prgtime is kept to the minute: the file time 09:26:53 is stored as 09:26:00. Text after the
    // 19th character isn't compared.
    EXPECT_EQ(value(QStringLiteral("select prgtime from programs where prgid = 7")).left(19),
              QStringLiteral("2025-03-14 09:26:00"));
    EXPECT_EQ(value(QStringLiteral("select prgujdons from programs where prgid = 7")), QStringLiteral("{\\rtf1 Újdonságok}"));
    // Asks SQL about the NULL, because value() returns "" for NULL and for empty text alike.
    EXPECT_EQ(value(QStringLiteral("select prgujdons is null from programs where prgid = 0")), QStringLiteral("1"));
    EXPECT_EQ(blob(QStringLiteral("select prgzip from programs where prgid = 8")), QByteArray("\x01\x02"));
    const IoResult<QList<ZipEntry>> entries = listZip(blob(QStringLiteral("select prgzip from programs where prgid = 7")));
    ASSERT_TRUE(entries.ok()) << entries.error().toStdString();
    ASSERT_EQ(entries.value().size(), 1);
    EXPECT_EQ(entries.value()[0].name, QStringLiteral("konyv.exe"));
    EXPECT_TRUE(entries.value()[0].executable);
    // Compared to the minute, because a zip's basic time field counts in steps of two seconds and
    // can't hold 53.
    EXPECT_EQ(entries.value()[0].modified.toString(Qt::ISODate).left(16), QStringLiteral("2025-03-14T09:26"));
}

TEST_F(StepTest, AFailingRefillKeepsTheStoredRows)
{
    const QString before = value(QStringLiteral("select group_concat(prgid, ',') from programs"));
    // With no stored programs, the comparison at the end would prove nothing.
    ASSERT_FALSE(before.isEmpty());
    // Two rows with one id: the second insert fails.
    run(programsPackage({{n(0), t("tav_start"), t("Indító"), t("")}, {n(0), t("konyv"), t("Könyvelés"), t("")}}), exek);
    EXPECT_FALSE(host_.messages().isEmpty());
    // The first insert succeeds before the second fails, so an unchanged list shows that no
    // partial work stays.
    EXPECT_EQ(value(QStringLiteral("select group_concat(prgid, ',') from programs")), before);
}

TEST_F(StepTest, DokumentacioReplacesTheDocumentsAndStampsTheirRegisterRow)
{
    // The old document has to disappear, and valtozott starts as NULL so that a value found later
    // shows the stamp.
    database_.sqlite(QStringLiteral("insert into ebdocok (neve, docneve) values ('Régi', 'regi.pdf');"
                                    "update tablak set valtozott = null where tablanev = 'EBDOCOK'"));
    Package p;
    FieldList fields{column("NEVE", Type::Character, 40), column("DOCNEVE", Type::Character, 40),
                     column("DOCFILETXT", Type::Blob, 10)};
    fields[2].binary = true;
    // Ten bytes: eight of "%PDF-1.4" plus 0x00 and 0xff. The length is passed because a QByteArray
    // built from the literal alone would stop at the zero byte.
    p.tables.insert(QStringLiteral("dbf/ebdocok"),
                    {fields, {{t("Kézikönyv"), t("kezikonyv.pdf"), Value::binary(QByteArray("%PDF-1.4\x00\xff", 10))}}, {}});
    run(p, dokumentacio);
    EXPECT_TRUE(host_.messages().isEmpty()) << messages().toStdString();
    EXPECT_EQ(value(QStringLiteral("select group_concat(neve || '/' || docneve, ',') from ebdocok")),
              QStringLiteral("Kézikönyv/kezikonyv.pdf"));
    EXPECT_EQ(blob(QStringLiteral("select docfiletxt from ebdocok")), QByteArray("%PDF-1.4\x00\xff", 10));
    EXPECT_FALSE(value(QStringLiteral("select valtozott from tablak where tablanev = 'EBDOCOK'")).isEmpty());
}

// Mixes the cases: partner as an ordinary table, kkontir and history, for which no stamp triggers
// are expected, vw_p marked "V" as a view, and TLT in capitals although the test looks up its
// triggers under tlt.
QList<Row> stampTlt()
{
    return {tltRow({1, QStringLiteral("partner"), {}, {}}), tltRow({2, QStringLiteral("kkontir"), {}, {}}),
            tltRow({3, QStringLiteral("history"), {}, {}}), tltRow({4, QStringLiteral("vw_p"), {}, {}, QStringLiteral("V")}),
            tltRow({5, QStringLiteral("TLT"), {}, {}})};
}

TEST_F(StepTest, TriggerekStampsRealTablesOnlyAndMakesNoTriggerTwice)
{
    database_.sqlite(QStringLiteral("drop table if exists partner; create table partner (partnerid integer primary key, nev varchar(20));"
                                    "create view vw_p as select nev from partner;"
                                    "insert or ignore into tablak (tablanev) values ('PARTNER')"));
    Package p = package(stampTlt(), {});
    run(p, triggerek);
    // The second run has to cope with the triggers of the first and add nothing. runStep() clears
    // the host in between, so the message check covers this run.
    run(p, triggerek);
    EXPECT_TRUE(host_.messages().isEmpty()) << messages().toStdString();
    EXPECT_EQ(value(QStringLiteral("select group_concat(name, ',') from (select name from sqlite_master where type = "
                                   "'trigger' and tbl_name in ('partner', 'kkontir', 'history', 'vw_p') order by name)")),
              QStringLiteral("tr_tablak_time_partner_delete,tr_tablak_time_partner_insert,tr_tablak_time_partner_update"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from sqlite_master where type = 'trigger' and tbl_name = 'tlt'")),
              QStringLiteral("3"));
    // The order counts: SQLite triggers fire per row, so the update and the delete need the row
    // inserted first. valtozott is set back to NULL before each change, so each trigger has to
    // stamp by itself.
    for (const char *change : {"insert into partner (partnerid, nev) values (1, 'a')", "update partner set nev = 'b'",
                               "delete from partner"}) {
        database_.sqlite(QStringLiteral("update tablak set valtozott = null where tablanev = 'PARTNER'"));
        database_.sqlite(QString::fromLatin1(change));
        EXPECT_FALSE(value(QStringLiteral("select valtozott from tablak where tablanev = 'PARTNER'")).isEmpty()) << change;
    }
}

TEST_F(StepTest, TriggerekResendsAPackageTriggerOnlyWhenItsTextChanged)
{
    database_.sqlite(QStringLiteral("drop table if exists partner; create table partner (partnerid integer primary key, nev varchar(20), kod int)"));
    // Builds the same package with a different number in the trigger body. tr_kod has an SQLite
    // text beside the one in triggers/; tr_csak lacks it and is reported as left out.
    auto withTrigger = [&](const char *value) {
        Package p = package({}, {});
        p.files.insert(QStringLiteral("triggers/tr_kod.sql"), "CREATE TRIGGER [dbo].[tr_kod] ON [dbo].[partner] ...");
        p.files.insert(QStringLiteral("sqlite/triggers/tr_kod.sql"),
                       QStringLiteral("create trigger tr_kod after insert on partner begin update partner set kod = %1 "
                                      "where partnerid = new.partnerid; end\n")
                           .arg(QLatin1String(value))
                           .toUtf8());
        p.files.insert(QStringLiteral("triggers/tr_csak.sql"), "CREATE TRIGGER [dbo].[tr_csak] ...");
        return p;
    };
    run(withTrigger("1"), triggerek);
    EXPECT_EQ(host_.screenLines(), QStringList{QStringLiteral("triggers\\tr_csak.sql kimaradt: nincs SQLite változata")});
    // Every gateway statement is shown first while debugging: the unchanged text is not sent.
    publicVariables()._debug = true;
    run(withTrigger("1"), triggerek);
    EXPECT_FALSE(messages().contains(QStringLiteral("create trigger tr_kod"))) << messages().toStdString();
    run(withTrigger("2"), triggerek);
    EXPECT_TRUE(messages().contains(QStringLiteral("create trigger tr_kod"))) << messages().toStdString();
    publicVariables()._debug = false;
    // The trigger writes the number from its text into kod, so 2 shows that the new text replaced
    // the one with 1.
    database_.sqlite(QStringLiteral("insert into partner (partnerid, nev) values (1, 'a')"));
    EXPECT_EQ(value(QStringLiteral("select kod from partner")), QStringLiteral("2"));
}

// The texts end in "..." and could not run as SQL. The host is cleared before each step, so both
// checks at the end read what stored_proc left.
TEST_F(StepTest, FunctionsAndProceduresAreTheDialectsOwnOnSqlite)
{
    Package p = package({}, {});
    p.files.insert(QStringLiteral("func/iiflc.sql"), "create function dbo.iiflc ...");
    p.files.insert(QStringLiteral("func/iifteli.sql"), "create function dbo.iifteli ...");
    p.files.insert(QStringLiteral("stored/sp_konyvel.sql"), "create procedure sp_konyvel ...");
    run(p, funkciok);
    run(p, stored_proc);
    EXPECT_TRUE(host_.messages().isEmpty()) << messages().toStdString();
    EXPECT_EQ(host_.screenLines(),
              QStringList{QStringLiteral("stored\\sp_konyvel.sql kimaradt: SQLite adatbázison nincs szerepe")});
}

// Journal view names are built from year, type and bkod: journal 5 with year key 2 (2027), type s
// and code 01 gives vw_2027_ns01. The package has a template for type s alone, so journal 6 of
// type v gets no view.
TEST_F(StepTest, ViewsMakeThePerYearViewsAndOneViewPerJournalOfATemplate)
{
    // zarva isn't given, so the count of 4 from vw_naplos further down rests on its default being
    // 'N'. The doubled quote for journal 7 is SQL escaping; the stored code is x'y.
    database_.sqlite(QStringLiteral(
        "insert into evek (evekid, ev) values (2, '2027'), (3, '2028');"
        "delete from naplofej;"  // the journals of this test alone
        "insert into naplofej (naploid, naplonev, naplotip, bkod, konyvev) values (5, 'Pénztár', 's', '01', 2), "
        "(10000, 'Bank', 's', '02', 2), (6, 'Vevő', 'v', '01', 2), (7, 'Rossz', 's', 'x''y', 3);"
        "insert into ktghely (konyvev, ktgkod) values (1, 'A'), (2, 'B'), (2, 'C');"));
    Package p = package({}, {});
    p.files.insert(QStringLiteral("view/vw_naplos.sql"), "create view [dbo].[vw_naplos] as SELECT * from dbo.naplofej WHERE ...");
    p.files.insert(QStringLiteral("sqlite/view/vw_naplos.sql"),
                   "create view \"vw_naplos\" as select naplofej.* from naplofej where naplofej.zarva = 'N'  \n");
    run(p, views);
    // The quote makes vw_2028_nsx'y an invalid name, which costs journal 7 its view but doesn't
    // stop those of journals 5 and 10000.
    EXPECT_EQ(messages(), QStringLiteral("A napló nézete nem készül el:\nÉrvénytelen név az SQL utasításban: \"vw_2028_nsx'y\""));
    // Three years by four views, twelve checks. 2026 is not inserted above, so it has to be in the
    // demo data.
    for (const char *year : {"2026", "2027", "2028"})
        for (const char *view : {"fokkart_", "vw_ktghely", "vw_munkszam", "vw_afa65"})
            EXPECT_EQ(value(QStringLiteral("select count(*) from sqlite_master where type = 'view' and name = '%1%2'")
                                .arg(QLatin1String(view), QLatin1String(year))),
                      QStringLiteral("1"))
                << view << year;
    EXPECT_EQ(value(QStringLiteral("select group_concat(ktgkod, ',') from vw_ktghely2027")), QStringLiteral("B,C"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from vw_naplos")), QStringLiteral("4"));
    // Journal 6 shares the year and code 01 with journal 5, so getting 5 alone shows that the view
    // is limited by more than those two.
    EXPECT_EQ(value(QStringLiteral("select group_concat(naploid, ',') from vw_2027_ns01")), QStringLiteral("5"));
    EXPECT_EQ(value(QStringLiteral("select group_concat(naploid, ',') from vw_2027_ns02")), QStringLiteral("10000"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from sqlite_master where name like 'vw_%_nv%'")), QStringLiteral("0"));
}

}  // namespace
}  // namespace tav::test
