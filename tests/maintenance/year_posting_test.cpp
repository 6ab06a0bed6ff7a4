// Un-posting and re-posting a whole booking year on the demo ledger of 2026
// through the real SQLite ODBC driver: a stand-in for the ledger's posting
// rules flips the vouchers' posted flag and refuses chosen ids.

#include "maintenance/posting_service.h"
#include "maintenance/year_posting.h"
#include "update_fixture.h"


#include <QSet>

namespace tav::test {
namespace {

// The tests compare whole message lists, so these texts must match to the character, down to the
// carriage return and the blank before a question mark.
const QString kSure = QStringLiteral("Biztos visszakönyvelhetem az egész évet?");
const QString kSureRepost = QStringLiteral("Biztos könyvelhetem az egész évet ?");
const QString kCombinedTwice = QStringLiteral("Összevont könyvelés egy rögzítési naplóban csak egyszer lehet!\r"
                                              "Könyveld vissza először!");

// Posting as the ledger's procedures would, as far as the flags go.
class LedgerStandIn final : public PostingService {
public:
    explicit LedgerStandIn(const db::test::TestDatabase &database) : database_(database) {}

    bool available() const override { return true; }
    PostingResult call(const SqlCaller &, Posting procedure, qint64 id) override
    {
        // Indexed by the value of Posting, so the order here has to follow the enumeration.
        static const char *const names[] = {"sp_konyvel", "sp_konyvel_back", "sp_konyvel_kot", "sp_konyvel_kotback"};
        // Noted before the refusal is looked at, so a refused call shows up in calls as well.
        calls << QStringLiteral("%1 %2").arg(QLatin1String(names[int(procedure)])).arg(id);
        // The id alone decides, whichever procedure is called: 3 refuses voucher 3 and also batch
        // 3.
        if (refused.contains(id))
            return {true, Decimal::fromInt(-1), QStringLiteral("zárt időszak")};
        const char *flag = procedure == Posting::sp_konyvel || procedure == Posting::sp_konyvel_kot ? "I" : "N";
        // The two kot procedures take a batch id and flip the vouchers of that batch together; the
        // other two take one voucher. Only konyvelve changes here, so a changed count or total
        // comes from the operation under test.
        const char *key = procedure == Posting::sp_konyvel || procedure == Posting::sp_konyvel_back ? "tetelfejid" : "rgzid";
        database_.sqlite(QStringLiteral("update tetelfej set konyvelve = '%1' where %2 = %3")
                             .arg(QLatin1String(flag), QLatin1String(key))
                             .arg(id));
        return {true, Decimal(), {}};
    }

    QStringList calls;
    QSet<qint64> refused;

private:
    const db::test::TestDatabase &database_;
};

class YearPosting : public ConnectedUpdateTest {
protected:
    // The flags and counters the operations change, in one text.
    QString ledger() const
    {
        // Journals, batches and vouchers are separated by a bar, each group ordered by id.
        // 1N150000/40000/110000 is journal 1, open, with increases, decreases and balance;
        // 1N3/190000 is batch 1, open, with 3 lines worth 190000; 1I is voucher 1, posted.
        return value(QStringLiteral(
            "select (select group_concat(naploid || zarva || cast(novekszik as int) || '/' || cast(csokken as int) || '/' "
            "|| cast(egyenleg as int), ' ') from (select * from naplofej order by naploid)) || ' | ' || "
            "(select group_concat(rgzid || zart || tetelszam || '/' || cast(osszeg as int), ' ') from "
            "(select * from rgznaplo order by rgzid)) || ' | ' || "
            "(select group_concat(tetelfejid || konyvelve, ' ') from (select * from tetelfej order by tetelfejid))"));
    }
    LedgerStandIn ledger_{database_};
};

// The demo ledger: journal 1 (bank, open) with batch 1 (vouchers 1 and 2
// posted), batch 2 (closed, voucher 3 unposted) and voucher 5 outside any
// batch; journal 2 (combined, closed) with batch 3 (voucher 4 posted).
const QString kDemoLedger = QStringLiteral("1N150000/40000/110000 2I25000/0/25000 | 1N3/190000 2I0/0 3N2/25000 | "
                                           "1I 2I 3N 4I 5N");

TEST_F(YearPosting, WithoutPostingProceduresNeitherOperationChangesAnything)
{
    ServerPostingService server;
    EXPECT_FALSE(visszakonyvel(caller(), server, 1, false));
    EXPECT_FALSE(ujrakonyvel(caller(), server, 1));
    EXPECT_EQ(host_.messages(), QStringList(2, noPostingProceduresMessage()));
    EXPECT_EQ(host_.calls(ScriptedUiHost::Kind::MessageBox).first().style, msgbox::IconStop);
    EXPECT_EQ(ledger(), kDemoLedger);
}

TEST_F(YearPosting, UnpostingTakesEveryBatchBackAndRestoresClosedJournals)
{
    host_.queueAnswer(msgbox::AnswerYes);
    EXPECT_TRUE(visszakonyvel(caller(), ledger_, 1, false));
    // Batch 1 goes back voucher by voucher, the combined batch 3 in a single call under its own
    // id. Voucher 3 was not posted, so batch 2 needs no call.
    EXPECT_EQ(ledger_.calls, (QStringList{QStringLiteral("sp_konyvel_back 1"), QStringLiteral("sp_konyvel_back 2"),
                                          QStringLiteral("sp_konyvel_kotback 3")}));
    // Batch 2 was closed and stays open; the unbatched voucher 5 and the
    // journal totals are left alone; the combined batch's counters are the procedure's.
    EXPECT_EQ(ledger(), QStringLiteral("1N150000/40000/110000 2I25000/0/25000 | 1N0/0 2N0/0 3N2/25000 | "
                                       "1N 2N 3N 4N 5N"));
    EXPECT_EQ(host_.messages(), QStringList{kSure});
}

TEST_F(YearPosting, RefusedUnpostingIsToldAndTheBatchCountsWhatStayedPosted)
{
    // 2 stands for voucher 2 and 3 for batch 3, since the unposted voucher 3 is not sent to the
    // procedure.
    ledger_.refused = {2, 3};
    host_.queueAnswer(msgbox::AnswerYes);
    // A refusal does not stop the unposting: batch 3 is still tried after voucher 2 was refused,
    // and the result is true. Reposting, by contrast, ends at its first refusal.
    EXPECT_TRUE(visszakonyvel(caller(), ledger_, 1, false));
    EXPECT_EQ(host_.messages(), (QStringList{kSure, QStringLiteral("Hiba a visszakönyveléskor:zárt időszak"),
                                             QStringLiteral("Hiba a visszakönyveléskor:zárt időszak")}));
    // Voucher 2 (one line of 40000) is still posted; the journal is closed again after the refusal.
    EXPECT_EQ(ledger(), QStringLiteral("1N150000/40000/110000 2I25000/0/25000 | 1N1/40000 2N0/0 3N2/25000 | "
                                       "1N 2I 3N 4I 5N"));
}

TEST_F(YearPosting, ClosedYearOrNoChangesNothing)
{
    // A closed year gives false without a question, while an answered No returns true: nothing was
    // done, but nothing failed either.
    EXPECT_FALSE(visszakonyvel(caller(), ledger_, 1, true));
    EXPECT_EQ(host_.messages(), QStringList{QStringLiteral("Zárt az  év!")});
    host_.clear();
    host_.queueAnswer(msgbox::AnswerNo);
    EXPECT_TRUE(visszakonyvel(caller(), ledger_, 1, false));
    host_.queueAnswer(msgbox::AnswerNo);
    EXPECT_TRUE(ujrakonyvel(caller(), ledger_, 1));
    EXPECT_EQ(host_.messages(), (QStringList{kSure, kSureRepost}));
    EXPECT_TRUE(ledger_.calls.isEmpty());
    EXPECT_EQ(ledger(), kDemoLedger);
}

TEST_F(YearPosting, RepostingCountsAndTotalsByJournalThenStopsAtAPostedCombinedBatch)
{
    host_.queueAnswer(msgbox::AnswerYes);
    EXPECT_FALSE(ujrakonyvel(caller(), ledger_, 1));
    // Vouchers 1 and 2 are already posted and get no call. Voucher 3 of batch 2 and the unbatched
    // voucher 5 are posted, then batch 3 of journal 2 stops the run. What journal 1 gained stays
    // in spite of the false result: batch 2 rises from 0/0 to 1/30000 and the balance becomes
    // 180000 - 52000 = 128000.
    EXPECT_EQ(ledger_.calls, (QStringList{QStringLiteral("sp_konyvel 3"), QStringLiteral("sp_konyvel 5")}));
    EXPECT_EQ(host_.messages(), (QStringList{kSureRepost, kCombinedTwice}));
    EXPECT_EQ(host_.calls(ScriptedUiHost::Kind::MessageBox).last().style, msgbox::IconExclamation);
    // Journal 1: increases 100000 + 50000 + 30000, decreases 40000 + 12000;
    // journal 2 keeps its closed flag and counters.
    EXPECT_EQ(ledger(), QStringLiteral("1N180000/52000/128000 2I25000/0/25000 | 1N3/190000 2I1/30000 3N2/25000 | "
                                       "1I 2I 3I 4I 5I"));
}

TEST_F(YearPosting, UnpostedCombinedBatchIsPostedAsOneAndCounted)
{
    // Puts batch 3 and its voucher into the unposted state, so that the combined batch no longer
    // stops the run.
    database_.sqlite(QStringLiteral("update rgznaplo set tetelszam = 0, osszeg = 0 where rgzid = 3;"
                                    "update tetelfej set konyvelve = 'N' where rgzid = 3;"));
    host_.queueAnswer(msgbox::AnswerYes);
    EXPECT_TRUE(ujrakonyvel(caller(), ledger_, 1));
    EXPECT_EQ(ledger_.calls.last(), QStringLiteral("sp_konyvel_kot 3"));
    EXPECT_EQ(ledger(), QStringLiteral("1N180000/52000/128000 2I25000/0/25000 | 1N3/190000 2I1/30000 3N2/25000 | "
                                       "1I 2I 3I 4I 5I"));
}

TEST_F(YearPosting, RefusedPostingStopsTheRunWithTheJournalFlagBack)
{
    // Journal 1 closed, so that its flag must come back after the stop.
    database_.sqlite(QStringLiteral("update naplofej set zarva = 'I' where naploid = 1"));
    ledger_.refused = {3};
    host_.queueAnswer(msgbox::AnswerYes);
    EXPECT_FALSE(ujrakonyvel(caller(), ledger_, 1));
    // Voucher 5 would come after voucher 3 and is not reached.
    EXPECT_EQ(ledger_.calls, QStringList{QStringLiteral("sp_konyvel 3")});
    EXPECT_EQ(host_.messages(), (QStringList{kSureRepost, QStringLiteral("Hiba könyveléskor:zárt időszak")}));
    // The stop comes before new totals are written: journal 1 keeps 150000/40000/110000 and batch
    // 2 keeps 0/0.
    EXPECT_EQ(ledger(), QStringLiteral("1I150000/40000/110000 2I25000/0/25000 | 1N3/190000 2I0/0 3N2/25000 | "
                                       "1I 2I 3N 4I 5N"));
}

TEST_F(YearPosting, OtherYearsVouchersStayAsTheyWere)
{
    database_.sqlite(QStringLiteral("insert into evek (evekid, ev, zarval) values (2, '2025', 1);"
                                    "insert into naplofej (naploid, konyvmod, naplonev, konyvev, zarva) values "
                                    "(9, 'N', 'Régi napló', 2, 'I');"
                                    "insert into rgznaplo (rgzid, naploid, zart, tetelszam) values (9, 9, 'I', 1);"
                                    "insert into tetelfej (tetelfejid, rgzid, naploid, tkjel, konyvelve) values "
                                    "(90, 9, 9, 1, 'I'), (91, null, 9, 1, 'N');"
                                    "insert into tetelsor (tetelfejid, osszeg) values (90, 7), (91, 8);"
                                    "update rgznaplo set tetelszam = 0 where rgzid = 3;"));
    // Unposting goes first, so that reposting then finds this year's vouchers unposted and has to
    // work through them.
    for (const bool unpost : {true, false}) {
        host_.queueAnswer(msgbox::AnswerYes);
        unpost ? visszakonyvel(caller(), ledger_, 1, false) : ujrakonyvel(caller(), ledger_, 1);
    }
    // The leading blank makes the whole id match: a call ending in 9 as a number of its own is
    // caught, one ending in 19 would not be.
    for (const QString &call : ledger_.calls)
        EXPECT_FALSE(call.endsWith(QStringLiteral(" 90")) || call.endsWith(QStringLiteral(" 91")) ||
                     call.endsWith(QStringLiteral(" 9")))
            << call.toStdString();
    // Voucher 90 is still posted and 91 still unposted.
    EXPECT_EQ(value(QStringLiteral("select group_concat(konyvelve, '') from tetelfej where naploid = 9")),
              QStringLiteral("IN"));
    EXPECT_EQ(value(QStringLiteral("select zarva || cast(novekszik as int) from naplofej where naploid = 9")),
              QStringLiteral("I0"));
}

}  // namespace
}  // namespace tav::test
