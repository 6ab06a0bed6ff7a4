// The year opening on the demo database through the real SQLite ODBC
// driver: years 2024 (id 1) and 2025 (id 3), 2024 current, 2026 (id 4) new.

#include "maintenance/year_opening.h"
#include "update_fixture.h"

#include "platform/state/public_variables.h"

namespace tav::test {
namespace {

// Fixture with three booking years whose ids have a gap: 1 is 2024, 3 is 2025 and 4 is 2026. The
// current id plus one is 2, which belongs to no year, so rows written or read by counting ids
// would show up in the checks.
class YearOpeningTest : public ConnectedUpdateTest {
protected:
    void SetUp() override
    {
        ConnectedUpdateTest::SetUp();
        // The rows differ mainly in ervenyes, the end of validity, because that decides what is
        // carried: open (null), 31 December, or a day within the year. Account 466 ends on 31
        // December 2019, not 2025, and is still expected in 2026. Account 455 ends on 30 June and
        // is not, yet J1 refers to it through id 13.
        database_.sqlite(QStringLiteral(
            "delete from kidoszak; delete from evek;"
            // The years' master data of this test alone, not the demo ledger's.
            "delete from sztukor; delete from jogcim; delete from naplofej; delete from rgznaplo;"
            "delete from ktghely; delete from munkszam;"
            "insert into evek (evekid, ev) values (1, '2024'), (3, '2025'), (4, '2026');"
            "create view vw_sztukor2024 as select * from sztukor where konyvev = 1;"
            "create view vw_sztukor2025 as select * from sztukor where konyvev = 3;"
            "create view vw_jogcim2025 as select * from jogcim where konyvev = 3;"
            "insert into sztukor (sztukorid, szsz, neve, konyvev, ervenyes) values"
            " (1, '311', 'Vevők 2024', 1, null),"
            " (11, '311', 'Vevők', 3, null), (12, '381', 'Pénztár', 3, '2025-12-31'),"
            " (13, '455', 'Szállítók', 3, '2025-06-30'), (14, '466', 'ÁFA', 3, '2019-12-31');"
            "insert into jogcim (jogcimkod, fszszid, aszszid, elszszid, konyvev, ervenyes) values"
            " ('J1', 11, 0, 13, 3, null), ('J2', 11, 12, 12, 3, '2025-06-30'), ('J3', 12, 14, 0, 3, '2025-12-31');"
            "insert into naplofej (naploid, naplotip, bkod, naplonev, fszsz, konyvev, zarva, sorszam, novekszik,"
            " egyenleg, ervenyes) values (20, 'B', '01', 'Bank', 12, 3, 'I', 7, 100, 100, '2025-12-31'),"
            " (21, 'P', '02', 'Régi', 1, 1, 'N', 0, 0, 0, null);"
            "insert into ktghely (ktghelyid, ktgkod, konyvev, ervenyes) values (30, 'A', 3, null),"
            " (31, 'B', 3, '2025-12-31'), (32, 'C', 3, '2025-09-30'), (33, 'D', 3, '1900-01-01'), (34, 'E', 1, null);"
            "insert into munkszam (munkid, mszkod, megjegyzes, konyvev, ervenyes) values (40, 'M1', null, 3, null),"
            " (41, 'M2', 'saját', 3, '2025-12-31');"));
        // The current year is 2024 although the tests open 2026 from 2025, so a run that took the
        // current year as its source would copy the wrong rows. User 5 is expected back as creuser
        // in the new rows.
        publicVariables().cegevm = 1;
        publicVariables().cegevmc = QStringLiteral("2024");
        publicVariables().useridm = 5;
    }
    // The statement has to name its column r. Its own order by sets the order of the joined text,
    // with one blank between rows.
    QString rows(const QString &sql) const
    {
        return value(QStringLiteral("select group_concat(r, ' ') from (%1)").arg(sql));
    }
    // Every row's year and validity of the tables the opening writes.
    QString everyRow() const
    {
        // quote() turns a null validity into the word NULL. Without it the concatenation would be
        // null and group_concat would skip the row, so an added open row could go unseen.
        QStringList all;
        for (const char *t : {"sztukor", "jogcim", "naplofej", "ktghely", "munkszam"})
            all << rows(QStringLiteral("select konyvev || quote(ervenyes) as r from %1").arg(QLatin1String(t)));
        all << value(QStringLiteral("select count(*) from rgznaplo"));
        return all.join(QLatin1Char('|'));
    }
    // Counts each message box since the last host_.clear(), error messages too, so an expected 0
    // also means that nothing was reported.
    int questions() const { return int(host_.calls(ScriptedUiHost::Kind::MessageBox).size()); }
};

TEST_F(YearOpeningTest, CarriesFromTheYearBeforeTheNewOne)
{
    openYear(caller(), BookingYear{4, QStringLiteral("2026")});

    // Of the four 2025 accounts, 311 (open), 381 and 466 (both ending on a 31 December) arrive
    // without an end date. The name Vevők, not Vevők 2024, shows that 311 came from id 3 and not
    // from the current year.
    EXPECT_EQ(rows(QStringLiteral("select szsz || ':' || neve || ':' || quote(ervenyes) || ':' || creuser as r "
                                  "from sztukor where konyvev = 4 order by szsz")),
              QStringLiteral("311:Vevők:NULL:5 381:Pénztár:NULL:5 466:ÁFA:NULL:5"));
    // Posting codes re-pointed by account number; 455 was not carried.
    EXPECT_EQ(rows(QStringLiteral("select j.jogcimkod || ':' || coalesce(f.szsz, quote(j.fszszid)) || ':' || "
                                  "coalesce(a.szsz, quote(j.aszszid)) || ':' || coalesce(e.szsz, quote(j.elszszid)) || "
                                  "':' || quote(j.ervenyes) as r from jogcim j left join sztukor f on f.sztukorid = "
                                  "j.fszszid and f.konyvev = 4 left join sztukor a on a.sztukorid = j.aszszid and "
                                  "a.konyvev = 4 left join sztukor e on e.sztukorid = j.elszszid and e.konyvev = 4 "
                                  "where j.konyvev = 4 order by j.jogcimkod")),
              QStringLiteral("J1:311:0:NULL:NULL J3:381:466:0:NULL"));
    // Only J1 uses 455, as its third account, so one message is due and that column ends up NULL.
    // A 0, as in J1's second and J3's third column, stays 0. J2 ended on 30 June and is left out.
    EXPECT_EQ(host_.messages().filter(QStringLiteral("455")).size(), 1) << host_.messages().join('|').toStdString();
    // The journal: open, counters zero, valid to the new year's end, its opening batch.
    EXPECT_EQ(rows(QStringLiteral("select n.naplotip || n.bkod || ':' || s.szsz || ':' || n.zarva || ':' || n.sorszam "
                                  "|| ':' || n.novekszik || ':' || n.egyenleg || ':' || n.ervenyes || ':' || "
                                  "r.rgzneve || ':' || r.zart || ':' || r.creuser as r from naplofej n join sztukor s "
                                  "on s.sztukorid = n.fszsz join rgznaplo r on r.naploid = n.naploid where "
                                  "n.konyvev = 4")),
              QStringLiteral("B01:381:N:0:0:0:2026-12-31:B0126-01-000:N:5"));
    // Cost centres: open and zero-dated rows closed and carried, 31 December carried, 30 September neither.
    EXPECT_EQ(rows(QStringLiteral("select ktgkod || ':' || konyvev || ':' || quote(ervenyes) as r from ktghely "
                                  "where konyvev in (3, 4) order by konyvev, ktgkod")),
              QStringLiteral("A:3:'2025-12-31' B:3:'2025-12-31' C:3:'2025-09-30' D:3:'2025-12-31' "
                             "A:4:NULL B:4:NULL D:4:NULL"));
    // Job numbers: an empty column takes the server's default.
    EXPECT_EQ(rows(QStringLiteral("select mszkod || ':' || megjegyzes || ':' || quote(ervenyes) || ':' || creuser as r "
                                  "from munkszam where konyvev = 4 order by mszkod")),
              QStringLiteral("M1:nincs:NULL:5 M2:saját:NULL:5"));
    // Nothing went to the year after the current one, nor came from it.
    for (const char *t : {"sztukor", "jogcim", "naplofej", "ktghely", "munkszam"})
        EXPECT_EQ(value(QStringLiteral("select count(*) from %1 where konyvev = 2").arg(QLatin1String(t))),
                  QStringLiteral("0"))
            << t;
    // Cost centre E has an open validity like A, and only its year, 2024, keeps it from being
    // carried.
    EXPECT_EQ(value(QStringLiteral("select count(*) from ktghely where ktgkod = 'E'")), QStringLiteral("1"));
}

TEST_F(YearOpeningTest, NoAnswerUnknownLetterOrNoYearBeforeChangeNothing)
{
    const QString before = everyRow();
    // The letter is case-sensitive: S asks one question, s asks none, just like the unknown X.
    const struct {
        char kod;
        int questions;
    } cases[] = {{'S', 1}, {'J', 1}, {'N', 1}, {'K', 1}, {'M', 1}, {'X', 0}, {'s', 0}};
    for (const auto &c : cases) {
        host_.clear();
        // An answer is queued only where a question is due, so none is left over for the next
        // case.
        if (c.questions)
            host_.queueAnswer(msgbox::AnswerNo);
        nyit(caller(), QChar::fromLatin1(c.kod), BookingYear{3, QStringLiteral("2025")}, BookingYear{4, QStringLiteral("2026")});
        EXPECT_EQ(questions(), c.questions) << c.kod;
        EXPECT_EQ(everyRow(), before) << c.kod;
    }
    host_.clear();
    // Neither 2030 nor 2029 is in evek, so there is nothing to carry from and the call must not
    // even ask.
    openYear(caller(), BookingYear{5, QStringLiteral("2030")});
    EXPECT_EQ(questions(), 0);
    EXPECT_EQ(everyRow(), before);
}

TEST_F(YearOpeningTest, ChartAlreadyCarriedStillRepointsByNumber)
{
    // The new year's chart made by hand: posting codes and journals point at it.
    database_.sqlite(QStringLiteral("insert into sztukor (sztukorid, szsz, konyvev) values (51, '311', 4), (52, '381', 4),"
                                    " (53, '455', 4), (54, '466', 4);"));
    nyit(caller(), u'J', BookingYear{3, QStringLiteral("2025")}, BookingYear{4, QStringLiteral("2026")});
    // J1 goes from 11 by way of 311 to 51 and from 13 by way of 455 to 53; J3 goes from 12 to 52
    // and from 14 to 54. The zeros stay, and J2 is left out for its mid-year end.
    EXPECT_EQ(rows(QStringLiteral("select jogcimkod || ':' || fszszid || ':' || aszszid || ':' || elszszid as r "
                                  "from jogcim where konyvev = 4 order by jogcimkod")),
              QStringLiteral("J1:51:0:53 J3:52:54:0"));
    EXPECT_TRUE(host_.messages().filter(QStringLiteral("nincs meg")).isEmpty());
}

}  // namespace
}  // namespace tav::test
