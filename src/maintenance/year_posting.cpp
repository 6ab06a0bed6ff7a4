/*
 * Both entry points build a YearRun, which holds the caller and the PostingService, and send the
 * run's queries, updates and posting calls through it. Reads come back as plain lists of Journal,
 * Batch and Voucher, so the flags in them are as they stood when read, not as later updates leave
 * them. Un-posting goes on after a refusal and settles each batch's counters by the result.
 * Posting hands a bool up from the vouchers through batch and journal to the year loop, and the
 * first false ends the run.
 */
#include "maintenance/year_posting.h"

#include "foundation/utility.h"
#include "platform/rows/result_set.h"
#include "platform/ui/ui_host.h"

#include <QList>

namespace tav {

namespace {

Value id(qint64 n)
{
    return Value::number(std::int64_t(n));
}

QString text(const ResultSet &rows, const char *column)
{
    // When value() yields nothing an empty Value stands in for it. Trimming lets a padded flag
    // such as "I  " still equal "I" in the comparisons below.
    return rows.value(QLatin1String(column)).value_or(Value()).toDisplayString().trimmed();
}

struct Journal {
    qint64 naploid;
    QString naplonev;
    // Decides the route for the journal's batches: one procedure call on the whole rgzid when
    // true, one call per voucher when false.
    bool combined;
    bool closed;
};

struct Batch {
    qint64 rgzid;
    bool closed;
    // The line count stored with the batch when the list was read; postBatch takes it as the sign
    // that a combined batch is already posted.
    Decimal tetelszam;
};

struct Voucher {
    qint64 tetelfejid;
    bool posted;
};

// The statements of one run, each with ?id bound.
class YearRun {
public:
    YearRun(const SqlCaller &caller, PostingService &service) : caller_(caller), service_(service) {}

    bool run(const QString &sql, qint64 key)
    {
        // The SqlCaller gets only a pointer to this resolver, so it has to be a named local that
        // lives until call_sql returns.
        const db::MapResolver values{{QStringLiteral("id"), id(key)}};
        return call_sql(SqlCaller{caller_.scope, &values}, sql);
    }
    // The rows of `sql` for `key`, each turned into an item by `take`; empty when the read failed.
    template <class Item, class Take>
    QList<Item> read(const QString &sql, qint64 key, Take take)
    {
        // One alias serves the journal, batch and voucher reads. That works in the nested loops
        // only because each read copies its rows into a list and closes the alias before
        // returning.
        const QString alias = QStringLiteral("konyv_sorok");
        const db::MapResolver values{{QStringLiteral("id"), id(key)}};
        QList<Item> items;
        if (!call_sql(SqlCaller{caller_.scope, &values}, sql, alias))
            return items;
        const std::shared_ptr<ResultSet> rows = caller_.dataScope().set(alias);
        // An empty set ends the loop at once through goTop(), and a missing one through the null
        // check, so both give an empty list.
        for (bool more = rows && rows->goTop(); more && !rows->eof(); more = rows->skip())
            items << take(*rows);
        caller_.dataScope().close(alias);
        return items;
    }

    QList<Journal> journals(qint64 yearId)
    {
        return read<Journal>(
            QStringLiteral("select naploid, naplonev, konyvmod, zarva from naplofej where konyvev = ?id order by naploid"),
            yearId, [](const ResultSet &r) {
                // Only an exact "Ö" or "I" after trimming sets a flag; any other text counts as
                // not combined or not closed. The key is read without a fallback, so naploid must
                // stay in the select list.
                return Journal{r.value(QStringLiteral("naploid"))->toInt(), text(r, "naplonev"),
                               text(r, "konyvmod") == u"Ö", text(r, "zarva") == u"I"};
            });
    }
    QList<Batch> batches(qint64 naploid)
    {
        return read<Batch>(
            QStringLiteral("select rgzid, zart, tetelszam from rgznaplo where naploid = ?id order by rgzid"), naploid,
            [](const ResultSet &r) {
                return Batch{r.value(QStringLiteral("rgzid"))->toInt(), text(r, "zart") == u"I",
                             r.value(QStringLiteral("tetelszam")).value_or(Value()).toDecimal()};
            });
    }
    QList<Voucher> vouchers(const QString &where, qint64 key)
    {
        // `where` is joined into the statement as SQL text, so it must be a fixed condition from
        // this code that names ?id; the key itself is bound.
        return read<Voucher>(QStringLiteral("select tetelfejid, konyvelve from tetelfej where ") + where
                                 + QStringLiteral(" order by tetelfejid"),
                             key, [](const ResultSet &r) {
                                 return Voucher{r.value(QStringLiteral("tetelfejid"))->toInt(), text(r, "konyvelve") == u"I"};
                             });
    }

    void setJournalClosed(qint64 naploid, bool closed)
    {
        run(closed ? QStringLiteral("update naplofej set zarva = 'I' where naploid = ?id")
                   : QStringLiteral("update naplofej set zarva = 'N' where naploid = ?id"),
            naploid);
    }
    void openBatch(qint64 rgzid) { run(QStringLiteral("update rgznaplo set zart = 'N' where rgzid = ?id"), rgzid); }
    void zeroBatch(qint64 rgzid)
    {
        run(QStringLiteral("update rgznaplo set tetelszam = 0, osszeg = 0 where rgzid = ?id"), rgzid);
    }
    // The batch's counters from the lines of its vouchers (`postedOnly`: of
    // those still posted).
    void recountBatch(qint64 rgzid, bool postedOnly = false)
    {
        const QString heads = postedOnly ? QStringLiteral("f.rgzid = ?id and f.konyvelve = 'I'") : QStringLiteral("f.rgzid = ?id");
        const QString lines = QStringLiteral("from tetelsor s join tetelfej f on f.tetelfejid = s.tetelfejid where ") + heads;
        // arg() fills both %1 places with the same from and where clause, so the count and the sum
        // cover the same lines. A batch without lines would sum to NULL, which coalesce turns into
        // 0.
        run(QStringLiteral("update rgznaplo set tetelszam = (select count(*) %1), "
                           "osszeg = coalesce((select sum(s.osszeg) %1), 0) where rgzid = ?id")
                .arg(lines),
            rgzid);
    }
    void journalTotals(qint64 naploid)
    {
        // Lines of vouchers with tkjel 1 add up to novekszik and those with tkjel 0 to csokken,
        // whether the voucher is posted or not. A side without lines becomes 0, so the balance
        // below is never NULL for that reason.
        run(QStringLiteral("update naplofej set "
                           "novekszik = coalesce((select sum(s.osszeg) from tetelsor s join tetelfej f "
                           "on f.tetelfejid = s.tetelfejid where f.naploid = ?id and f.tkjel = 1), 0), "
                           "csokken = coalesce((select sum(s.osszeg) from tetelsor s join tetelfej f "
                           "on f.tetelfejid = s.tetelfejid where f.naploid = ?id and f.tkjel = 0), 0) "
                           "where naploid = ?id"),
            naploid);
        // This has to be a second statement, since an update reads the column values from before
        // it. With novekszik 500 and csokken 120 just stored, egyenleg becomes 380.
        run(QStringLiteral("update naplofej set egyenleg = novekszik - csokken where naploid = ?id"), naploid);
    }

    PostingResult call(Posting procedure, qint64 key) { return service_.call(caller_, procedure, key); }

private:
    SqlCaller caller_;
    PostingService &service_;
};

bool proceduresAvailable(const PostingService &service)
{
    if (service.available())
        return true;
    messagebox2(noPostingProceduresMessage(), msgbox::IconStop);
    return false;
}

// Un-posts the vouchers of one batch; true when every posted one went back.
bool unpostBatch(YearRun &year, const Batch &batch)
{
    // A batch with no posted vouchers stays true, and its counters are then set to 0.
    bool allBack = true;
    for (const Voucher &v : year.vouchers(QStringLiteral("rgzid = ?id"), batch.rgzid)) {
        if (!v.posted)
            continue;
        const PostingResult r = year.call(Posting::sp_konyvel_back, v.tetelfejid);
        if (r.refused())
            messagebox2(QStringLiteral("Hiba a visszakönyveléskor:") + r.hibaszov, msgbox::IconStop);
        // A call that did not run counts against the batch just as a refusal does. One such
        // voucher among ten makes the result false, though the other nine are still tried.
        allBack = allBack && r.ran && !r.refused();
    }
    return allBack;
}

// Posts each unposted voucher of `where`; false (told) at the first refusal.
bool postVouchers(YearRun &year, const QString &where, qint64 key)
{
    // Vouchers already posted are skipped, so a run repeated after a stop takes up the ones still
    // left. Those posted before the refusal stay posted.
    for (const Voucher &v : year.vouchers(where, key)) {
        if (v.posted)
            continue;
        const PostingResult r = year.call(Posting::sp_konyvel, v.tetelfejid);
        if (r.refused()) {
            messagebox2(QStringLiteral("Hiba könyveléskor:") + r.hibaszov, msgbox::IconStop);
            return false;
        }
    }
    return true;
}

// Posts one batch and counts it again; false (told) when the run must stop.
bool postBatch(YearRun &year, const Journal &journal, const Batch &batch)
{
    if (journal.combined) {
        // The combined procedure may take a batch only once, so a line count other than zero stops
        // the run before the call. With 12 lines counted, the user is told to un-post first;
        // un-posting is what brings the count back down.
        if (batch.tetelszam != Decimal()) {
            messagebox2(QStringLiteral("Összevont könyvelés egy rögzítési naplóban csak egyszer lehet!\r"
                                       "Könyveld vissza először!"),
                        msgbox::IconExclamation);
            return false;
        }
        const PostingResult r = year.call(Posting::sp_konyvel_kot, batch.rgzid);
        if (r.refused()) {
            messagebox2(QStringLiteral("Hiba könyveléskor:") + r.hibaszov, msgbox::IconStop);
            return false;
        }
    } else if (!postVouchers(year, QStringLiteral("rgzid = ?id"), batch.rgzid)) {
        return false;
    }
    // Reached by both routes once nothing was refused. It counts every voucher of the batch,
    // without the posted-only filter.
    year.recountBatch(batch.rgzid);
    return true;
}

// Re-posts one journal; false when the run stopped.
bool postJournal(YearRun &year, const Journal &journal)
{
    for (const Batch &batch : year.batches(journal.naploid))
        if (!postBatch(year, journal, batch))
            return false;
    // Only this journal's own: posting every unbatched voucher of the
    // database would reach into other years, closed ones too.
    if (!postVouchers(year, QStringLiteral("rgzid is null and naploid = ?id"), journal.naploid))
        return false;
    // The totals come last and only for a journal whose batches and loose vouchers all went
    // through; a stopped journal keeps its earlier totals.
    year.journalTotals(journal.naploid);
    return true;
}

}  // namespace

bool visszakonyvel(const SqlCaller &caller, PostingService &service, qint64 yearId, bool yearClosed)
{
    if (!proceduresAvailable(service))
        return false;
    if (yearClosed) {
        messagebox2(QStringLiteral("Zárt az  év!"), msgbox::IconStop);
        return false;
    }
    if (messagebox2(QStringLiteral("Biztos visszakönyvelhetem az egész évet?"), msgbox::Question) != msgbox::AnswerYes)
        return true;
    YearRun year(caller, service);
    for (const Journal &journal : year.journals(yearId)) {
        uiHost().notice(journal.naplonev, 0, NoticeMode::NoWait);
        // journal.closed keeps the value from before this update, which is how the end of the loop
        // knows to close the journal again.
        if (journal.closed)
            year.setJournalClosed(journal.naploid, false);
        for (const Batch &batch : year.batches(journal.naploid)) {
            // Batches are opened one by one before their vouchers are taken back. Unlike the
            // journal, a batch is left open afterwards.
            if (batch.closed)
                year.openBatch(batch.rgzid);
            if (journal.combined) {
                // The procedure keeps the batch's counters itself.
                const PostingResult r = year.call(Posting::sp_konyvel_kotback, batch.rgzid);
                if (r.refused())
                    messagebox2(QStringLiteral("Hiba a visszakönyveléskor:") + r.hibaszov, msgbox::IconStop);
            } else if (unpostBatch(year, batch)) {
                year.zeroBatch(batch.rgzid);
            } else {
                // Some vouchers are still posted, so the counters are taken from those alone. If 2
                // of 5 stayed posted, tetelszam becomes the number of lines in those 2.
                year.recountBatch(batch.rgzid, true);
            }
        }
        if (journal.closed)
            year.setJournalClosed(journal.naploid, true);
    }
    uiHost().clearNotice();
    return true;
}

bool ujrakonyvel(const SqlCaller &caller, PostingService &service, qint64 yearId)
{
    if (!proceduresAvailable(service))
        return false;
    if (messagebox2(QStringLiteral("Biztos könyvelhetem az egész évet ?"), msgbox::Question) != msgbox::AnswerYes)
        return true;
    YearRun year(caller, service);
    for (const Journal &journal : year.journals(yearId)) {
        uiHost().notice(journal.naplonev, 0, NoticeMode::NoWait);
        if (journal.closed)
            year.setJournalClosed(journal.naploid, false);
        // The result is held instead of returned at once, so that a journal opened for the run is
        // closed again even when posting stopped inside it.
        const bool finished = postJournal(year, journal);
        if (journal.closed)
            year.setJournalClosed(journal.naploid, true);
        if (!finished) {
            uiHost().clearNotice();
            return false;
        }
    }
    uiHost().clearNotice();
    return true;
}

}  // namespace tav
