// The dialect's rewrites run on the demo schema through the real driver and
// give the columns the system's callers read.

#include "demo/demo_folder.h"
#include "db/server_procedures.h"
#include "db/statement.h"
#include "test_database.h"

#include <gtest/gtest.h>

namespace tav::demo {
using namespace db;
namespace {

std::string why(const Status &st)
{
    return st.ok() ? std::string() : st.error().text().toStdString();
}

// googletest builds a new fixture for each test, so each one starts from a freshly filled database
// and may delete or change rows without touching the others.
class DemoDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One transaction around schema and data spares SQLite a commit per statement. The two
        // scripts must not begin or commit by themselves, because SQLite does not nest
        // transactions.
        db.sqlite(QStringLiteral("begin;") + demoSchemaSql() + demoDataSql() + QStringLiteral("commit;"));
        c = db.connect();
    }

    // The one result set of `sql`; fails the test when there is none.
    std::shared_ptr<ResultSet> query(const QString &sql, const ParameterResolver &params = NoParameters())
    {
        StatementResults r;
        const Status st = execute(c, sql, params, r);
        // EXPECT, not ASSERT: the ASSERT macros return without a value and so do not compile in a
        // function that returns one.
        EXPECT_TRUE(st.ok()) << sql.toStdString() << "\n" << why(st);
        EXPECT_EQ(r.sets.size(), 1) << sql.toStdString();
        // The empty set keeps the pointer valid, so a caller can go on to its own checks after the
        // failure has been recorded.
        return r.sets.isEmpty() ? std::make_shared<ResultSet>(QStringLiteral("none"), FieldList{}) : r.sets.first();
    }

    // The shown text of one cell without trailing blanks, so padded columns compare equal to plain
    // words. Before `::` a name is looked up among namespaces and types only, which is why
    // `text::rtrim` still works inside a method called `text`.
    static QString text(const ResultSet &set, int row, const QString &column)
    {
        return text::rtrim(set.store()->value(row, set.fieldIndex(column)).toDisplayString());
    }

    // The row whose `key` column shows `value`, or -1.
    static int rowWhere(const ResultSet &set, const QString &key, const QString &value)
    {
        // Compares the trimmed display text, so numeric keys are passed as strings such as "9";
        // with duplicates the first row wins.
        for (int i = 0; i < set.recCount(); ++i)
            if (text(set, i, key) == value)
                return i;
        return -1;
    }

    test::TestDatabase db;
    Connection c;
};

TEST_F(DemoDatabase, UserSettingsGiveTheBookingYear)
{
    for (const std::int64_t user : {1, 2}) {
        // Both users must find the setting under the same id with the same value and type; the
        // columns are checked first because the lookups below go by their names.
        const auto set = query(usetupSelectStatement(user));
        for (const char *col : {"setupid", "setuptip", "ertek"})
            EXPECT_GE(set->fieldIndex(QString::fromUtf8(col)), 0) << col;
        const int row = rowWhere(*set, QStringLiteral("setupid"), QStringLiteral("9"));
        ASSERT_GE(row, 0);
        EXPECT_EQ(text(*set, row, QStringLiteral("ertek")), QStringLiteral("2026"));
        EXPECT_EQ(text(*set, row, QStringLiteral("setuptip")), QStringLiteral("C"));
    }
    // A user with no value of their own gets the default.
    const auto set = query(usetupSelectStatement(1234));
    const int row = rowWhere(*set, QStringLiteral("setupid"), QStringLiteral("9"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(text(*set, row, QStringLiteral("ertek")), QStringLiteral("2026"));
}

TEST_F(DemoDatabase, FirmSettingsGiveTheBackupFolder)
{
    // Both arguments must lead to the same folder value.
    for (const std::int64_t year : {1, 100}) {
        const auto set = query(setupSelectStatement(year));
        const int row = rowWhere(*set, QStringLiteral("setupid"), QStringLiteral("82"));
        ASSERT_GE(row, 0);
        // The C++ literal holds one backslash, so the stored value ends in a single one.
        EXPECT_EQ(text(*set, row, QStringLiteral("ertek")), QStringLiteral("Mentes\\"));
        EXPECT_GE(set->fieldIndex(QStringLiteral("setuptip")), 0);
    }
}

TEST_F(DemoDatabase, HistoryInsertReturnsTheNewId)
{
    const auto first = query(historyInsertStatement(1, 12, 345, u'J'));
    ASSERT_EQ(first->recCount(), 1);
    // Read by name here and by position 0 below, so the id must be the first column of the result
    // as well.
    const Value id = first->store()->value(0, first->fieldIndex(QStringLiteral("histid")));
    EXPECT_TRUE(id.isNumeric());
    // Ids wider than their fields are written whole.
    const auto second = query(historyInsertStatement(1000, 123456, 12345678901, u'T'));
    // The ids are consecutive because nothing else inserts into this test's own database between
    // the two statements.
    EXPECT_EQ(second->store()->value(0, 0).toInt(), id.toInt() + 1);

    // The demo's own history rows (the administrator's recent work) stay out.
    const auto rows = query(QStringLiteral("select * from history where rekordid in (345, 12345678901) order by histid"));
    // Ordering by histid puts the first insert in row 0 and the wide one in row 1.
    ASSERT_EQ(rows->recCount(), 2);
    EXPECT_EQ(text(*rows, 1, QStringLiteral("userid")), QStringLiteral("1000"));
    EXPECT_EQ(text(*rows, 1, QStringLiteral("tablaid")), QStringLiteral("123456"));
    // Larger than a signed 32-bit number can hold (2147483647), so a narrowed id would show up
    // here as another value.
    EXPECT_EQ(text(*rows, 1, QStringLiteral("rekordid")), QStringLiteral("12345678901"));
    EXPECT_EQ(text(*rows, 0, QStringLiteral("esemeny")), QStringLiteral("J"));
    const Value when = rows->store()->value(0, rows->fieldIndex(QStringLiteral("mikor")));
    // SQLite has no storage class for dates, so this type has to be supplied on the way from the
    // file to the result set.
    EXPECT_EQ(when.type(), Type::DateTime);
    EXPECT_FALSE(when.toDateTime().isEmpty());
}

TEST_F(DemoDatabase, InvoiceHeadsAddUpTheirLinesAndNameRealPartners)
{
    // A comparison is 1 or 0 in SQLite, so summing it counts the rows where it holds: `wrong`
    // counts heads whose amount differs from their lines, `orphans` those whose partner does not
    // exist.
    const auto set = query(QStringLiteral(
        "select count(*) as heads, "
        "sum(osszeg <> (select sum(ertek) from szamlat t where t.szamlaid = s.szamlaid)) as wrong, "
        "sum(not exists (select 1 from partner p where p.partnerid = s.partnerid)) as orphans, "
        "(select count(*) from szamlat) as lines from szamla s"));
    ASSERT_EQ(set->recCount(), 1);
    // 300 invoices of 2026 with three lines each, 60 of 2025 with two.
    EXPECT_EQ(text(*set, 0, QStringLiteral("heads")), QStringLiteral("360"));
    // 300 * 3 + 60 * 2 = 1020, just as the heads are 300 + 60 = 360.
    EXPECT_EQ(text(*set, 0, QStringLiteral("lines")), QStringLiteral("1020"));
    EXPECT_EQ(text(*set, 0, QStringLiteral("wrong")), QStringLiteral("0"));
    EXPECT_EQ(text(*set, 0, QStringLiteral("orphans")), QStringLiteral("0"));
}

TEST_F(DemoDatabase, SystemStatementsRunAsTheyAreWritten)
{
    // The login, the to-do list and the main menu, word for word.
    // NOCASE folds ASCII letters only: "GAZDA BéLA" finds the row, "GAZDA BÉLA" would not.
    const MapResolver p{{QStringLiteral("mi"), Value::character(QStringLiteral("GAZDA BéLA"))},
                        {QStringLiteral("useridm"), Value::integer(1)},
                        {QStringLiteral("prgid"), Value::integer(0)},
                        {QStringLiteral("useridx"), Value::integer(1)},
                        {QStringLiteral("d"), Value::date(Date::fromYmd(2099, 1, 1))},
                        {QStringLiteral("jog_prg.jog_prgid"), Value::integer(1)},
                        {QStringLiteral("login.userid"), Value::integer(1)}};
    auto login = query(QStringLiteral("select * from users where usernev= ?mi"), p);
    ASSERT_EQ(login->recCount(), 1);
    EXPECT_EQ(text(*login, 0, QStringLiteral("userid")), QStringLiteral("1"));
    // The statement writes `?useridM` and `?m.prgID`, the map holds `useridm` and `prgid`: a
    // parameter is found without regard to case, and the `m.` in front is not part of its key. The
    // `jog_prg.` and `login.` prefixes of the next two statements are.
    EXPECT_EQ(query(QStringLiteral("select * from jog_prg where userID= ?useridM and prgID=?m.prgID"), p)->recCount(), 1);
    // SQLite has no getdate(), so these go through execute(), where the dialect is applied;
    // db.sqlite() would hand them over unchanged.
    for (const char *sql : {"update jog_prg set lastin=getdate() where jog_prgID=?jog_prg.jog_prgID",
                            "update users set laststepin=getdate() where userid=?login.userID"})
        ASSERT_TRUE(execute(c, QString::fromUtf8(sql), p).ok()) << sql;
    // Reads the column back, since an update can succeed without having stored a usable date.
    login = query(QStringLiteral("select laststepin from users where userid=1"));
    EXPECT_FALSE(login->store()->value(0, 0).toDateTime().isEmpty());

    // The demo's own reminders make way for the rows counted here.
    db.sqlite(QStringLiteral("delete from levelekb; delete from docnez;"
                             "insert into docfej (docid, docneve) values (5, 'Szerződés');"
                             "insert into docnez (docid, userid, creuser, lathatja, alair) values (5, 1, 2, 1, 0);"
                             "insert into levelekb (felelos, hatarido, statusz, valaszkell, kelt, targy) "
                             "values (1, '2026-01-10', 'N', 1, '2026-01-02', 'Ajánlat');"
                             "insert into szemely (szeneve, szuletett, nevnapnap, nevnapho) values ('Ma Született', "
                             "date('now','localtime'), cast(strftime('%d','now','localtime') as integer), "
                             "cast(strftime('%m','now','localtime') as integer))"));
    // The inserted letter passes each condition: 2026-01-10 lies before 2099-01-01 and its status
    // is N. It stores valaszkell as 1, which plain SQLite does not find equal to 'True', so the
    // row is found only if the literal is translated.
    const auto levelb = query(QStringLiteral("select * from levelekb where felelos=?useridx and hatarido<?d and statusz<>'M' "
                                             "and statusz<>'T' and valaszkell='True'"),
                              p);
    EXPECT_EQ(levelb->recCount(), 1);
    // The inserted row has lathatja 1 and alair 0, so it is visible and unsigned. The insert names
    // none of visszakap, nemenyem and megtilt; ISNULL turns a null in them into 'False'.
    const auto mydoc = query(
        QStringLiteral("select docneve,dbo.iiflc(alair,' Igen ','-----') as aláírva,kapcstipus,kapcsoLid,docnez.*,usernev,"
                       "ISNULL(megjegyz,'') as megjegyz from docnez left join docfej on docnez.docid=docfej.dOcid "
                       "left join users on docnez.creuser=users.userID where docnez.userID=?useridx and lathatja='True' "
                       "and (alair='False' or ISNULL(visszakap,'False')='True') and ISNULL(nemenyem,'False')='False'  "
                       "and ISNULL(megtilt,'False')='False' "),
        p);
    ASSERT_EQ(mydoc->recCount(), 1);
    EXPECT_EQ(text(*mydoc, 0, QStringLiteral("docneve")), QStringLiteral("Szerződés"));
    // alair is 0, so iiflc picks its third argument. The accented column alias must also survive
    // the rewrite and the driver.
    EXPECT_EQ(text(*mydoc, 0, QStringLiteral("aláírva")), QStringLiteral("-----"));
    // Comes from the join on creuser, which is 2 in the inserted row, and not from the logged-in
    // user 1.
    EXPECT_EQ(text(*mydoc, 0, QStringLiteral("usernev")), QStringLiteral("Minta Márta"));
    // The column arrives through `docnez.*`, so the star must still be expanded beside the named
    // columns.
    EXPECT_GE(mydoc->fieldIndex(QStringLiteral("docid")), 0);
    for (const char *sql :
         {"select szeneve from szemely where day(szuletett)=DAY(getDATE()) AND MONTH(szuletett)=MONTH(getDATE()) and "
          "kilepett is null order by szeneve",
          "select szeneve from szemely where ISNULL(nevnapnap,0)=DAY(getDATE()) AND ISNULL(nevnapho,0)=MONTH(getDATE()) "
          "and kilepett is null order by szeneve"}) {
        // The person was inserted with today's local date, so getDATE() has to give the local day
        // too, not the UTC one. The row is looked up by name and not counted, so others with the
        // same day do no harm.
        const auto szem = query(QString::fromUtf8(sql));
        EXPECT_GE(rowWhere(*szem, QStringLiteral("szeneve"), QStringLiteral("Ma Született")), 0) << sql;
    }
    // SQLite has no TOP clause; two rows show that the limit was carried over and applied after
    // the ordering.
    const auto top = query(QStringLiteral("select top 2 * from varosok order by varosnev"));
    ASSERT_EQ(top->recCount(), 2);
    EXPECT_EQ(text(*top, 0, QStringLiteral("varosnev")), QStringLiteral("Budapest"));
}

TEST_F(DemoDatabase, ChangesOfCachedTablesStampTheRegister)
{
    // Clears the stamps first, so a value found below can only come from the two changes that
    // follow.
    db.sqlite(QStringLiteral("update tablak set valtozott = null"));
    ASSERT_TRUE(execute(c, QStringLiteral("insert into varosok (varosnev) values (?n)"),
                        MapResolver{{QStringLiteral("n"), Value::character(QStringLiteral("Eger"))}})
                    .ok());
    ASSERT_TRUE(execute(c, QStringLiteral("delete from hotkeys"), NoParameters()).ok());
    const auto tablak = query(QStringLiteral("select tablanev, valtozott from tablak"));
    for (int i = 0; i < tablak->recCount(); ++i) {
        const QString name = text(*tablak, i, QStringLiteral("tablanev"));
        const bool stamped = !tablak->store()->value(i, 1).isNull();
        // Checks both directions: the two changed tables must carry a stamp, and every other table
        // of the register must have stayed null.
        EXPECT_EQ(stamped, name == QLatin1String("VAROSOK") || name == QLatin1String("HOTKEYS")) << name.toStdString();
    }
    // Names are found without regard to case, as on the server.
    EXPECT_EQ(query(QStringLiteral("select * from tablak where tablanev = 'varosok'"))->recCount(), 1);
}

}  // namespace
}  // namespace tav::demo
