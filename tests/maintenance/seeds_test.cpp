// The seed step on the demo database: rows a site has stay, the package's
// rows are merged or put in place as each table wants.

#include "maintenance/update_steps.h"
#include "update_fixture.h"

#include "platform/crypto/login_cipher.h"

#include <QFile>

namespace tav::test {
namespace {

// A logical column is one wide whatever width is asked for.
Field column(const char *name, Type type = Type::Character, int width = 20)
{
    Field f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.width = type == Type::Logical ? 1 : width;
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

// The two settings tables differ only in the name of the value column, ERTEK for setup and
// ERTEKDEF for usetup. Each row has to give its eight values in the order of these columns.
PackageTable settings(const char *valueColumn, const QList<Row> &rows)
{
    return {{column("SETUPID", Type::Numeric, 6), column("SETUPNEV", Type::Character, 40), column(valueColumn),
             column("ERTEKEK"), column("SETUPTIP", Type::Character, 1), column("SETUPPRG", Type::Numeric, 4),
             column("SETUPLAP", Type::Numeric, 4), column("LAPSOR", Type::Numeric, 4)},
            rows,
            {}};
}

// Builds the rows of one half of the balance, numbered 10, 20, 30 and so on. Only the profit and
// loss table has a LAP column; without it the rows end up with lap 0.
PackageTable balance(bool withLap, int rows)
{
    FieldList f{column("SOR"),  column("JEL"), column("NEV"),        column("FELOSZ", Type::Logical),
                column("VASTAG", Type::Logical), column("OLDAL"), column("SZSZAMOK"), column("KIV_SZSZAM"),
                column("GYUJTES"), column("HALMOZ"), column("TVK"), column("KULONBEN"), column("ELOJEL")};
    if (withLap)
        f << column("LAP", Type::Numeric, 4);
    QList<Row> r;
    for (int i = 1; i <= rows; ++i) {
        // The values must stay in the order of the field list above, thirteen of them, with LAP
        // added as the fourteenth only when the column is there.
        Row row{t(QString::number(i * 10).toUtf8().constData()), t("A"), t("Sor"), Value::logical(true), Value::logical(false),
                t("E"), t("1"), t(""), t(""), t("2"), t(""), t("3"), t("+")};
        if (withLap)
            row << n(4);
        r << row;
    }
    return {f, r, {}};
}

// A package with every seed table; `withTowns` false leaves dbf\varosok out.
Package seedPackage(bool withTowns = true)
{
    Package p;
    p.tables.insert(QStringLiteral("dbf/ebforms"), {{column("FORMID", Type::Numeric, 4), column("FORMNEV"), column("PRGID", Type::Numeric, 4)},
                                                    {{n(11), t("evek"), n(1)}, {n(12), t("frissit"), n(0)}}, {}});
    p.tables.insert(QStringLiteral("dbf/ebmenu"),
                    {{column("MENUID", Type::Numeric, 4), column("MENUNEV"), column("PRGID", Type::Numeric, 4), column("FORMNAME"),
                      column("TODO"), column("BMP"), column("HOTKEY")},
                     {{n(900), t("Visszakönyvel"), n(1), t("evek"), t("visszakonyvel"), t(""), t("")}}, {}});
    // The three rows stand for three outcomes: 82 is a setting the site already has, 50 is missing
    // but below the largest id and so is not added, and 200 lies above it and is appended.
    p.tables.insert(QStringLiteral("dbf/setup"),
                    settings("ERTEK", {{n(82), t("Mentések mappája"), t("X:\\"), t(""), t("N"), n(0), n(1), n(2)},
                                       {n(50), t("Kimaradó"), t("a"), t(""), t("C"), n(0), n(0), n(0)},
                                       {n(200), t("Új beállítás"), t("igen"), t(""), t("C"), n(0), n(0), n(0)}}));
    // Row 9 is present at the site and must keep even its name; 300 is new.
    p.tables.insert(QStringLiteral("dbf/usetup"),
                    settings("ERTEKDEF", {{n(9), t("Más név"), t("1999"), t(""), t("C"), n(0), n(0), n(0)},
                                          {n(300), t("Új felhasználói"), t("x"), t(""), t("C"), n(0), n(0), n(0)}}));
    p.tables.insert(QStringLiteral("dbf/hotkeys"),
                    {{column("MEID", Type::Numeric, 4), column("STRUNEV"), column("MEOSZLOP"), column("MEPROGRAM"),
                      column("MEHOTKEY", Type::Numeric, 4), column("MEHOTKEY2"), column("MEHOTKEY3"), column("MEHOTKEY4")},
                     {{n(1), t("EVEK"), t("Visszakönyvelés"), t("visszakonyvel"), n(-2), t("V"), t(""), t("F3")}}, {}});
    p.tables.insert(QStringLiteral("dbf/ebcimlet"), {{column("DEVIZAID", Type::Numeric, 4), column("CIMLET", Type::Numeric, 8)},
                                                     {{n(1), n(20000)}, {n(1), n(10000)}}, {}});
    // One id that the test also puts into the database beforehand, and one that is missing there,
    // so both the rewriting and the adding are covered.
    p.tables.insert(QStringLiteral("dbf/ebriport"), {{column("RIPORTID", Type::Numeric, 4), column("RIPORTNEV"), column("FRX", Type::Memo)},
                                                     {{n(1), t("Új lista"), Value::memo(QStringLiteral("uj sablon"))},
                                                      {n(40), t("Mérleg"), Value::memo(QStringLiteral("merleg sablon"))}}, {}});
    FieldList chart{column("GRAFID", Type::Numeric, 4), column("DUMA"), column("CIM"), column("PROGRAMOK"), column("SQLKOD", Type::Memo),
                    column("FEJLEC"), column("KELTKELL", Type::Logical), column("DIJZKELL", Type::Logical),
                    column("TEMA", Type::Numeric, 4), column("SOR_OSZLOP", Type::Numeric, 4), column("GRAF_TYPE", Type::Numeric, 4),
                    column("MTITLEX"), column("MTITLEY"), column("MTITLEZ"), column("NEED_CROSS", Type::Logical), column("SZURALIAS")};
    p.tables.insert(QStringLiteral("dbf/ebgrafik"),
                    {chart, {{n(3), t("Forgalom"), t("Havi forgalom"), t("7"), Value::memo(QStringLiteral("select 1")), t(""),
                              Value::logical(false), Value::logical(false), n(1), n(0), n(2), t("Hó"), t("Ft"), t(""),
                              Value::logical(false), t("")}}, {}});
    // The blank after the town name is there to be trimmed when the row is stored.
    if (withTowns)
        p.tables.insert(QStringLiteral("dbf/varosok"), {{column("VAROSNEV"), column("IRSZ"), column("KER")},
                                                        {{t("Pécs "), t("7621"), t("")}}, {}});
    // The row counts lie on both sides of the limit of two: the first half can be seeded again on
    // a second run, the second half cannot.
    p.tables.insert(QStringLiteral("dbf/merleg2"), balance(false, 2));
    p.tables.insert(QStringLiteral("dbf/eredmeny2"), balance(true, 3));
    p.tables.insert(QStringLiteral("dbf/mutatok"),
                    {{column("NEV1"), column("OSZTO"), column("HANYADOS"), column("OSZTAS", Type::Logical), column("MI1"),
                      column("SOR1"), column("MI2"), column("SOR2"), column("S100", Type::Logical)},
                     {{t("Likviditás"), t("a"), t("b"), Value::logical(true), t("M"), t("1"), t("M"), t("2"), Value::logical(false)}},
                     {}});
    return p;
}

class SeedTest : public ConnectedUpdateTest {
protected:
    void run(const Package &package) { runStep(package, def_tablak); }
    // Folds a query into one line to compare. The query must name its column x, and its own order
    // by sets the order. A row whose joined text is null would silently drop out, since
    // group_concat skips nulls.
    QString list(const QString &sql) const { return value(QStringLiteral("select group_concat(x, ',') from (%1)").arg(sql)); }
};

TEST_F(SeedTest, ASecondRunKeepsTheSitesRowsReplacesTheListsAndMergesById)
{
    // The identity counter ahead of the largest id: appended settings keep their own ids.
    database_.sqlite(QStringLiteral("update sqlite_sequence set seq = 500 where name = 'setup';"
                                    "insert into ebforms (formid, formnev, prgid) values (99, 'helyi', 7);"));
    // The site's own chart row only (the demo's charts are not the package's).
    database_.sqlite(QStringLiteral("delete from ebgrafik;"
                                    "insert into ebgrafik (grafid, duma, sqlkod, keltkell) values (3, 'Régi', 'select 0', 1);"
                                    "insert into ebriport (riportid, riportnev, frx) values (1, 'Régi lista', 'regi')"));
    // Users and towns are noted before the runs, as the package must not change either while the
    // tables have rows.
    const QString users = list(QStringLiteral("select usernev as x from users order by userid"));
    const QString towns = value(QStringLiteral("select count(*) from varosok"));
    run(seedPackage());
    // The second run has to leave the same state as the first: no doubled list rows and no setting
    // added twice.
    run(seedPackage());
    EXPECT_TRUE(host_.messages().isEmpty()) << host_.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(list(QStringLiteral("select ugroupnev as x from ugroup order by ugroupid")),
              QStringLiteral("Fejlesztő,Rendszergazda,Adminisztrátor"));
    EXPECT_EQ(list(QStringLiteral("select usernev as x from users order by userid")), users);
    EXPECT_EQ(list(QStringLiteral("select cegnev as x from ceg")), QStringLiteral("FOLYÁR Kft"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from varosok")), towns);
    // Reports and charts by id: the present ones rewritten in one statement, the missing ones added.
    EXPECT_EQ(list(QStringLiteral("select riportid || riportnev || frx as x from ebriport where riportid in (1, 40) order by 1")),
              QStringLiteral("1Új listauj sablon,40Mérlegmerleg sablon"));
    // The text reads Forgalom, select 1, 1. The name and the query come from the package, while
    // keltkell keeps the site's 1 although the package says false.
    EXPECT_EQ(list(QStringLiteral("select duma || sqlkod || keltkell as x from ebgrafik")), QStringLiteral("Forgalomselect 11"));
    EXPECT_EQ(list(QStringLiteral("select formid || formnev as x from ebforms order by formid")), QStringLiteral("11evek,12frissit"));
    EXPECT_EQ(list(QStringLiteral("select meprogram as x from hotkeys")), QStringLiteral("visszakonyvel"));
    // The replaced list has two rows after two runs, so the old ones are removed before the new
    // ones go in.
    EXPECT_EQ(list(QStringLiteral("select cimlet as x from ebcimlet order by cimlet")), QStringLiteral("10000,20000"));
    EXPECT_EQ(list(QStringLiteral("select menuid || todo as x from ebmenu where menuid = 900")), QStringLiteral("900visszakonyvel"));
    // Settings: present ones renamed keeping their value, one above the largest appended under its id.
    EXPECT_EQ(list(QStringLiteral("select setupid || '=' || setupnev || '/' || ertek || '/' || setuptip as x from setup "
                                  "where setupid in (50, 82, 200) order by setupid")),
              QStringLiteral("82=Mentések mappája/Mentes\\/C,200=Új beállítás/igen/C"));
    // Unlike in setup, a present row keeps its name as well: the package's name for 9 is not taken
    // over.
    EXPECT_EQ(list(QStringLiteral("select setupid || '=' || setupnev || '/' || ertekdef as x from usetup order by setupid")),
              QStringLiteral("9=Aktuális könyvelési év/2026,300=Új felhasználói/x"));
    // Reference rows seeded once.
    EXPECT_EQ(value(QStringLiteral("select count(*) from kapcstip")), QStringLiteral("6"));
    EXPECT_EQ(list(QStringLiteral("select devizajel as x from deviza order by devizaid")), QStringLiteral("Ft,EUR,USD"));
    EXPECT_EQ(list(QStringLiteral("select fizkod as x from fizmodok order by fizmodid")), QStringLiteral("K,C,L,D,I,Á,B"));
    EXPECT_EQ(list(QStringLiteral("select afanev || ':' || szaz as x from afak order by afaid")),
              QStringLiteral("Nincs ÁFA:0,Nincs ÁFA:0,20% felszámított:0,20% levonható:0"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from eszkmozg")), QStringLiteral("2"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from merlegmt")), QStringLiteral("2"));
}

// The two halves share the table merleg and are told apart by the column of the same name, 1 for
// the balance sheet and 0 for profit and loss. The limit is checked for each half on its own.
TEST_F(SeedTest, EachBalanceHalfIsSeededWhileItHasAtMostTwoRows)
{
    run(seedPackage());
    // The balance sheet had 0 rows and got 2; profit and loss got 3.
    EXPECT_EQ(value(QStringLiteral("select count(*) from merleg where merleg = 1 and lap = 0")), QStringLiteral("2"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from merleg where merleg = 0 and lap = 4")), QStringLiteral("3"));
    // Each entry joins sorid, felosz, vastag, halmoz and kulonben, so 101023 is row 10 with 1, 0,
    // 2 and 3.
    EXPECT_EQ(list(QStringLiteral("select sorid || felosz || vastag || halmoz || kulonben as x from merleg where merleg = 1 "
                                  "order by sorid")),
              QStringLiteral("101023,201023"));
    // The sheet stands at 2 rows, still within the limit, so its rows are added again and make 4.
    // Profit and loss has 3 and is left alone.
    run(seedPackage());
    EXPECT_EQ(value(QStringLiteral("select count(*) from merleg where merleg = 1")), QStringLiteral("4"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from merleg where merleg = 0")), QStringLiteral("3"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from merlegmt")), QStringLiteral("2"));
}

// The order of the seeds shows here: groups and company come before the towns and are in place,
// while partner types and balance rows come after them and stay empty. A later run with the town
// table picks up the rest.
TEST_F(SeedTest, AMissingTownTableEndsTheSeedsWhileTownsAreEmpty)
{
    database_.sqlite(QStringLiteral("delete from varosok; delete from ugroup; delete from ceg;"));
    run(seedPackage(false));
    EXPECT_EQ(value(QStringLiteral("select count(*) from ugroup")), QStringLiteral("3"));
    EXPECT_EQ(list(QStringLiteral("select cegnev as x from ceg")), QStringLiteral("FOLYÁR Kft"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from kapcstip")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from merleg")), QStringLiteral("0"));
    run(seedPackage(true));
    // The trimmed name, the postcode 7621 and the country 1 run together as Pécs76211.
    EXPECT_EQ(list(QStringLiteral("select varosnev || varosirsz || orszagid as x from varosok")), QStringLiteral("Pécs76211"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from kapcstip")), QStringLiteral("6"));
}

// The user is seeded only while users is empty, so the tables are cleared first. P1 of the package
// row becomes the password and P2 the rights.
TEST_F(SeedTest, TheFirstUserIsSeededIntoAnEmptyDatabaseAsUserOne)
{
    database_.sqlite(QStringLiteral("delete from jog_prg; delete from users;"));
    Package p = seedPackage();
    p.tables.insert(QStringLiteral("dbf/me"), {{column("P1", Type::Character, 80), column("P2", Type::Character, 80)},
                                               {{t("001$jelszo"), t("jogok")}}, {}});
    run(p);
    // After the id 1 and the name come P1 unchanged, the group 1 and the stepin mark I.
    EXPECT_EQ(list(QStringLiteral("select userid || usernev || password || ugroupid || stepin as x from users")),
              QStringLiteral("1Gazda Béla001$jelszo1I"));
    // User 1, program 1, status E, then P2 as it came, since this text is no sealed stream.
    EXPECT_EQ(list(QStringLiteral("select userid || prgid || statusz || jogok as x from jog_prg")), QStringLiteral("11Ejogok"));
}

// The package's rights are sealed with the default secret, which a site with its own secret could
// not open. The step therefore opens them and seals them anew with the secret from the ini file.
TEST_F(SeedTest, TheFirstUsersRightsAreSealedAgainWithTheSitesSecret)
{
    const QString sealed = makeRightsStream(kDefaultSiteSecret, 1, 1, "11111").value();
    const QString password = makePasswordStream(1, QStringLiteral("gazda")).value();
    // resealed means that the stored stream must open with the site's secret; otherwise it must
    // equal P2 byte for byte. told means one line on the screen, wanted when the ini names no
    // secret or the stream cannot be opened.
    const struct {
        const char *ini;
        QString p2;
        bool resealed;
        bool told;
    } cases[] = {
        {"SiteSecret=masik-pecset", sealed, true, false},
        {"SiteSecret=tavirka-alap-pecset", sealed, false, false},
        {"Server=tavirka", sealed, false, true},
        {"SiteSecret=masik-pecset", QStringLiteral("001   1x$1$hamis"), false, true},
    };
    for (const auto &c : cases) {
        // Without clearing the users in each round, only the first case would seed anybody.
        database_.sqlite(QStringLiteral("delete from jog_prg; delete from users;"));
        QFile ini(QStringLiteral("tav3.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QByteArray("[Defaults]\r\n") + c.ini + "\r\n");
        // Closing writes the buffered text out, so the step finds the whole ini file when it reads
        // it.
        ini.close();
        Package p = seedPackage();
        p.tables.insert(QStringLiteral("dbf/me"), {{column("P1", Type::Character, 120), column("P2", Type::Character, 120)},
                                                   {{Value::character(password), Value::character(c.p2)}}, {}});
        run(p);
        const QString stored = value(QStringLiteral("select jogok from jog_prg where userid = 1 and prgid = 1"));
        // The password check takes no site secret, so it must succeed in all four cases, whatever
        // happens to the rights.
        EXPECT_EQ(verifyPassword(1, value(QStringLiteral("select password from users where userid = 1")),
                                 QStringLiteral("gazda"))
                      .check,
                  PasswordCheck::Right)
            << c.ini;
        if (c.resealed) {
            // Opening with the new secret proves the seal, and the unchanged 11111 proves that the
            // rights inside survived the change.
            const RightsResult opened = openRightsStream("masik-pecset", 1, 1, stored);
            EXPECT_EQ(opened.check, RightsCheck::Ok) << c.ini;
            EXPECT_EQ(opened.rights, QByteArray("11111"));
        } else {
            EXPECT_EQ(stored, c.p2) << c.ini;
        }
        EXPECT_EQ(host_.screenLines().filter(QStringLiteral("Az első felhasználó jogai")).size(), c.told ? 1 : 0)
            << c.ini << " " << host_.screenLines().join('|').toStdString();
    }
}

}  // namespace
}  // namespace tav::test
