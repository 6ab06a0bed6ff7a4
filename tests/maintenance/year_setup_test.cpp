// Setting up a saved booking year on the demo database through the real
// SQLite ODBC driver: refused year texts, views, periods, the first year.

#include "maintenance/year_setup.h"
#include "update_fixture.h"

#include "platform/state/public_variables.h"

namespace tav::test {
namespace {

// Fixture for setUpYear, which is given the id and text of a booking year and makes that year's
// views and periods.
class YearSetupTest : public ConnectedUpdateTest {
protected:
    // The saved row of year `ev`; its id.
    qint64 saveYear(const QString &ev)
    {
        database_.sqlite(QStringLiteral("insert into evek (ev, zarval, creuser) values ('%1', 0, 1);").arg(ev));
        // The id is read back by the year text, so a test must not save the same year twice.
        return value(QStringLiteral("select evekid from evek where ev = '%1'").arg(ev)).toLongLong();
    }
    QString periods(qint64 yearId) const
    {
        // Each period reads as number, first day, last day and closed flag, as in
        // 2:2028-02-01/2028-02-29N.
        return value(QStringLiteral("select group_concat(ho || ':' || tol || '/' || ig || zart, ' ') from "
                                    "(select * from kidoszak where konyvev = %1 order by ho)")
                         .arg(yearId));
    }
    int views(const QString &year) const
    {
        // The first % is the wildcard of like and %1 is the argument: 2028 gives '%2028', which
        // takes in the vw_ and fokkart_ names alike.
        return value(QStringLiteral("select count(*) from sqlite_master where type = 'view' and name like '%%1'")
                         .arg(year))
            .toInt();
    }
};

TEST_F(YearSetupTest, NewYearTextsAreRefusedUnlessFourNewDigits)
{
    // A quote, a letter or a missing digit gets the same refusal about four digits. 2026 has the
    // right form but is already in evek, which has a refusal of its own.
    const struct {
        const char *ev;
        const char *refusal;
    } cases[] = {
        {"2027", ""},
        {" 2027 ", ""},
        {"", "Az év négy számjegyből álljon!"},
        {"202", "Az év négy számjegyből álljon!"},
        {"2027X", "Az év négy számjegyből álljon!"},
        {"20'7", "Az év négy számjegyből álljon!"},
        {"2026", "Ez az év már szerepel!"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(newYearRefusal(caller(), QString::fromUtf8(c.ev)), QString::fromUtf8(c.refusal)) << c.ev;
}

TEST_F(YearSetupTest, FirstYearBecomesCurrentUnderItsOwnId)
{
    // With the sequence at 6 the next year gets id 7, so code that took the first year's id to be
    // 1 would fail below.
    database_.sqlite(QStringLiteral("delete from kidoszak; delete from evek;"
                                    "update sqlite_sequence set seq = 6 where name = 'evek';"));
    // No year is current at the start, which is what lets the saved year become current. With
    // cegevm at 1, as in the later-year test, it stays as it is.
    publicVariables().cegevm = 0;
    publicVariables().cegevmc.clear();
    const qint64 id = saveYear(QStringLiteral("2028"));
    // The statements below write 7 as the year, so the test cannot go on with another id.
    ASSERT_EQ(id, 7);
    // Each table gets one row of the new year and one of year 1, so a view that did not filter by
    // konyvev would show both.
    database_.sqlite(QStringLiteral("insert into naplofej (naplonev, konyvev) values ('idei', 7), ('másik', 1);"
                                    "insert into ktghely (ktgkod, konyvev) values ('A', 7), ('B', 1);"));

    ASSERT_TRUE(setUpYear(caller(), id, QStringLiteral("2028")));

    EXPECT_EQ(publicVariables().cegevm, 7);
    EXPECT_EQ(publicVariables().cegevmc, QStringLiteral("2028"));
    EXPECT_TRUE(host_.calls(ScriptedUiHost::Kind::MessageBox).isEmpty()) << host_.messages().join('|').toStdString();
    // These are vw_naplofej2028, vw_ktghely2028 and the seven listed below.
    EXPECT_EQ(views(QStringLiteral("2028")), 9);
    EXPECT_EQ(value(QStringLiteral("select group_concat(naplonev) from vw_naplofej2028")), QStringLiteral("idei"));
    EXPECT_EQ(value(QStringLiteral("select group_concat(ktgkod) from vw_ktghely2028")), QStringLiteral("A"));
    // SQLite accepts a view whose tables or columns do not exist and reports it only on reading,
    // so each one is selected from.
    for (const char *view : {"vw_sztukor2028", "vw_jogcim2028", "vw_esztukor2028", "vw_asztukor2028", "vw_afa652028",
                             "fokkart_2028", "vw_munkszam2028"})
        EXPECT_EQ(value(QStringLiteral("select count(*) from %1").arg(QLatin1String(view))), QStringLiteral("0")) << view;
    // Fourteen periods: 0 is 1 January alone, 1 to 12 are the months, with 29 days in February of
    // the leap year 2028, and 13 runs from January to May of the next year.
    EXPECT_EQ(periods(id),
              QStringLiteral("0:2028-01-01/2028-01-01N 1:2028-01-01/2028-01-31N 2:2028-02-01/2028-02-29N "
                             "3:2028-03-01/2028-03-31N 4:2028-04-01/2028-04-30N 5:2028-05-01/2028-05-31N "
                             "6:2028-06-01/2028-06-30N 7:2028-07-01/2028-07-31N 8:2028-08-01/2028-08-31N "
                             "9:2028-09-01/2028-09-30N 10:2028-10-01/2028-10-31N 11:2028-11-01/2028-11-30N "
                             "12:2028-12-01/2028-12-31N 13:2029-01-01/2029-05-31N"));
}

TEST_F(YearSetupTest, LaterYearLeavesTheCurrentYearAlone)
{
    const qint64 id = saveYear(QStringLiteral("2027"));
    ASSERT_TRUE(setUpYear(caller(), id, QStringLiteral("2027")));
    EXPECT_EQ(publicVariables().cegevm, 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from kidoszak where konyvev = %1").arg(id)), QStringLiteral("14"));
    // 2027 is not a leap year, so period 2 ends on the 28th.
    EXPECT_EQ(value(QStringLiteral("select ig from kidoszak where konyvev = %1 and ho = 2").arg(id)),
              QStringLiteral("2027-02-28"));
}

TEST_F(YearSetupTest, ExistingViewsAreReportedAndThePeriodsStillMade)
{
    // The column x marks these two views, so that the test can tell later whether one was
    // replaced.
    database_.sqlite(QStringLiteral("create view vw_sztukor2027 as select 1 as x;"
                                    "create view vw_ktghely2027 as select 1 as x;"));
    const qint64 id = saveYear(QStringLiteral("2027"));
    ASSERT_TRUE(setUpYear(caller(), id, QStringLiteral("2027")));
    const QStringList messages = host_.messages();
    EXPECT_EQ(messages.filter(QStringLiteral("vw_sztukor2027")).size(), 1) << messages.join('|').toStdString();
    EXPECT_EQ(messages.filter(QStringLiteral("vw_ktghely2027")).size(), 1) << messages.join('|').toStdString();
    // Two old views and seven new ones: a name already taken costs one message and does not stop
    // the rest.
    EXPECT_EQ(views(QStringLiteral("2027")), 9);
    EXPECT_EQ(value(QStringLiteral("select x from vw_sztukor2027")), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from kidoszak where konyvev = %1").arg(id)), QStringLiteral("14"));
}

TEST_F(YearSetupTest, DemoYearHasTheViewsAndPeriodsTheSetUpMakes)
{
    // vw_PENZTAR2026 also ends in 2026 but is not among the views the set-up makes, so it is
    // neither dropped nor compared.
    const QString views2026 = QStringLiteral("select group_concat(name, ' ') from (select name from sqlite_master "
                                             "where type = 'view' and name like '%2026' and name <> 'vw_PENZTAR2026' "
                                             "order by name)");
    const QString demoViews = value(views2026);
    const QString demoPeriods = periods(1);
    // Eight blanks between the names mean nine views, the number the set-up makes.
    ASSERT_EQ(demoViews.count(u' '), 8) << demoViews.toStdString();
    for (const QString &view : demoViews.split(u' '))
        database_.sqlite(QStringLiteral("drop view \"%1\";").arg(view));
    database_.sqlite(QStringLiteral("delete from kidoszak where konyvev = 1;"));

    ASSERT_TRUE(setUpYear(caller(), 1, QStringLiteral("2026")));

    EXPECT_TRUE(host_.messages().isEmpty()) << host_.messages().join('|').toStdString();
    EXPECT_EQ(value(views2026), demoViews);
    EXPECT_EQ(periods(1), demoPeriods);
    // The comparison above covers names only; reading one view shows that it also works, with the
    // demo ledger's two journals.
    EXPECT_EQ(value(QStringLiteral("select count(*) from vw_naplofej2026")), QStringLiteral("2"));
}

TEST_F(YearSetupTest, BadYearTextMakesNothing)
{
    // sqlite_master lists tables as well as views, so a view made or a table dropped would change
    // the count.
    const qint64 before = value(QStringLiteral("select count(*) from sqlite_master")).toLongLong();
    for (const char *ev : {"20x7", "2027; drop table evek", ""}) {
        EXPECT_FALSE(setUpYear(caller(), 5, QString::fromUtf8(ev))) << ev;
    }
    EXPECT_EQ(value(QStringLiteral("select count(*) from sqlite_master")).toLongLong(), before);
    EXPECT_EQ(value(QStringLiteral("select count(*) from kidoszak where konyvev = 5")), QStringLiteral("0"));
    // One refusal for each of the three texts.
    EXPECT_EQ(host_.messages().filter(QStringLiteral("Az év négy számjegyből álljon!")).size(), 3);
}

}  // namespace
}  // namespace tav::test
