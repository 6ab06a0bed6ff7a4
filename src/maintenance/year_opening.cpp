/*
 * Carries the master rows of one booking year over into the next: accounts, posting codes,
 * journals, cost centres and job numbers. openYear finds the year before the target and passes the
 * kinds to nyit one after another; nyit asks the user and lets an Opening read the source rows and
 * insert them again under the target year's id. Accounts must come first, because posting codes
 * and journals refer to accounts by id, and those ids are translated through the account number in
 * the target chart. The translation maps live in the Opening, which is made anew for each kind and
 * closes its result sets when it ends.
 */
#include "maintenance/year_opening.h"

#include "db/catalogue.h"
#include "db/dialect.h"
#include "foundation/sql_connection.h"
#include "foundation/utility.h"
#include "platform/rows/result_set.h"
#include "platform/state/public_variables.h"
#include "platform/ui/ui_host.h"

#include <QHash>
#include <QSet>

namespace tav {

namespace {

// A stored date; empty for NULL and for SQL Server's zero date.
Date storedDate(const Value &v)
{
    Date d;
    if (v.type() == Type::Date)
        d = v.toDate();
    else if (v.type() == Type::DateTime)
        d = v.toDateTime().date();
    else if (v.type() == Type::Character || v.type() == Type::Memo)
        d = Date::parse(v.toDisplayString().trimmed().left(10));
    return d == Date::fromYmd(1900, 1, 1) ? Date() : d;
}

// Still valid at the year's end: open, or closed on a 31 December.
bool carried(const Value &ervenyes)
{
    // NULL and 2023-12-31 are carried, 2023-06-30 is not. The year is not looked at, so a 31
    // December of any year passes; that keeps rows eligible after yearRows has closed them at the
    // year's end.
    const QDate d = storedDate(ervenyes).toQDate();
    return !d.isValid() || (d.month() == 12 && d.day() == 31);
}

bool blank(const Value &v)
{
    // Used both for account references that point nowhere and for columns that may be left to the
    // server's defaults.
    return v.isNull() || v.isEmpty();
}

Value decemberLast(const QString &ev)
{
    return Value::date(Date::fromYmd(ev.toInt(), 12, 31));
}

Value id(qint64 n)
{
    // qint64 and std::int64_t may be different types of the same size, so the cast hands number()
    // exactly the second.
    return Value::number(std::int64_t(n));
}

int column(const ResultSet &rows, const char *name)
{
    const FieldList &fields = rows.fields();
    // The first match wins and case is ignored, so the spelling of a name in the database does not
    // matter.
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Value field(const ResultSet &rows, const char *name)
{
    const int i = column(rows, name);
    // A column that is absent reads as NULL, so a source without `ervenyes` has all its rows taken
    // as open.
    return i < 0 ? Value::null() : rows.value(i);
}

// The work of one kind for one pair of years. Its methods share the account maps, the list of
// opened aliases and the set of numbers that found no counterpart, so reportUnmatched() belongs
// after the copying.
class Opening {
public:
    Opening(const SqlCaller &caller, const BookingYear &source, const BookingYear &target)
        : caller_(caller), source_(source), target_(target), user_(id(publicVariables().useridm))
    {
    }

    // Rows of `sql` with ?source / ?target bound, under `alias`; nullptr when it failed.
    std::shared_ptr<ResultSet> read(const QString &sql, const QString &alias)
    {
        // Both ids are bound whether or not the statement uses them, which lets the year views,
        // already limited by their name, go through the same call.
        const db::MapResolver years{{QStringLiteral("source"), id(source_.id)}, {QStringLiteral("target"), id(target_.id)}};
        if (!call_sql(SqlCaller{caller_.scope, &years}, sql, alias))
            return nullptr;
        // Noted after success, so the destructor closes just the sets that were opened.
        aliases_ << alias;
        return caller_.dataScope().set(alias);
    }
    // The source year's view of `table`, as a quoted name; "" (told) when it cannot be named.
    QString yearView(const QString &table)
    {
        QString quoted;
        // Table sztukor and year 2023 give vw_sztukor2023, put in the dialect's quotes.
        if (const db::Status st = db::quotedName(currentConnection()->dialect(), QStringLiteral("vw_") + table + source_.ev,
                                                 quoted);
            !st) {
            messagebox2(st.error().summary(), msgbox::IconStop);
            return {};
        }
        return quoted;
    }
    bool run(const QString &sql, const db::MapResolver &values)
    {
        // False leaves the decision to the caller: the copying loops go on with the next row, so
        // one refused row does not stop the others.
        return call_sql(SqlCaller{caller_.scope, &values}, sql);
    }
    // An insert into `table` of `columns`, each bound by its own name.
    QString insert(const QString &table, const QStringList &columns) const
    {
        // `table` goes into the text as it is, so a name that needs quotes must arrive quoted.
        // Columns szsz and neve give the markers ?szsz and ?neve, which the values must carry
        // under the same names.
        const db::Dialect &dialect = currentConnection()->dialect();
        QStringList names, markers;
        for (const QString &c : columns) {
            QString quoted;
            // A name that cannot be quoted is skipped in both lists, which keeps columns and
            // markers paired.
            if (!db::quotedName(dialect, c, quoted))
                continue;
            names << quoted;
            markers << QLatin1Char('?') + c;
        }
        return QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(QStringLiteral(", ")),
                                                                     markers.join(QStringLiteral(", ")));
    }
    // The columns of the current row except `left`, with their values.
    static QStringList columnsExcept(const ResultSet &rows, const QStringList &left)
    {
        // Names are lowered because yearRows compares them exactly with "konyvev", "creuser" and
        // "ervenyes". The order is that of the result set.
        QStringList columns;
        for (const Field &f : rows.fields())
            if (!left.contains(f.name, Qt::CaseInsensitive))
                columns << f.name.toLower();
        return columns;
    }
    static db::MapResolver rowValues(const ResultSet &rows, const QStringList &columns)
    {
        // Each name must be a column of `rows`, as the index is passed on without a check. Values
        // that the caller sets afterwards under the same name replace the copied ones.
        db::MapResolver values;
        for (const QString &c : columns)
            values.set(c, rows.value(column(rows, c.toLatin1().constData())));
        return values;
    }

    // The target year's account id of the source account `sztukorid`; NULL
    // (its number noted) when the target chart has none. 0 and NULL stay.
    Value repoint(const Value &sztukorid)
    {
        // Source account 15 with number 311 becomes 240 when the target chart holds 311 under id
        // 240.
        if (blank(sztukorid))
            return sztukorid;
        if (!charts_) {
            // Set before the reads, so a failed read is not tried again for every row. The maps
            // are filled at the first real reference and stay as they are, so accounts added later
            // are not seen by this object.
            charts_ = true;
            if (auto src = read(QStringLiteral("select sztukorid, szsz from sztukor where konyvev = ?source"),
                                QStringLiteral("nyit_sztukor")))
                for (bool more = src->goTop(); more && !src->eof(); more = src->skip())
                    numbers_.insert(src->value(0).toInt(), src->value(1).toDisplayString().trimmed());
            if (auto dst = read(QStringLiteral("select sztukorid, szsz from sztukor where konyvev = ?target"),
                                QStringLiteral("nyit_sztukor_uj")))
                for (bool more = dst->goTop(); more && !dst->eof(); more = dst->skip())
                    targetIds_.insert(dst->value(1).toDisplayString().trimmed().toUpper(), dst->value(0).toInt());
        }
        const QString number = numbers_.value(sztukorid.toInt());
        const auto found = targetIds_.constFind(number.toUpper());
        if (found == targetIds_.constEnd()) {
            // An id that is not in the source chart has no number, so it is noted as "#15"
            // instead. The set keeps a number once however many rows refer to it.
            unmatched_ << (number.isEmpty() ? QStringLiteral("#%1").arg(sztukorid.toInt()) : number);
            return Value::null();
        }
        return id(*found);
    }

    void chart()
    {
        // Read through the year's view, not the table, so the view must exist for the source year.
        // Without it nothing is copied.
        const QString view = yearView(QStringLiteral("sztukor"));
        auto rows = view.isEmpty() ? nullptr : read(QStringLiteral("select * from ") + view, QStringLiteral("nyit_s"));
        if (!rows)
            return;
        // The key `sztukorid` is not among the columns, so the database gives each copied account
        // a new id; this is why references need repoint(). `ervenyes` is left out too, and the
        // closing date of the source is not taken over.
        const QStringList copied{QStringLiteral("szsz"), QStringLiteral("neve"), QStringLiteral("gyujtojel"),
                                 QStringLiteral("zaroszsz"), QStringLiteral("afairany")};
        const QString sql = insert(QStringLiteral("sztukor"), copied + QStringList{QStringLiteral("konyvev"), QStringLiteral("creuser")});
        for (bool more = rows->goTop(); more && !rows->eof(); more = rows->skip()) {
            if (!carried(field(*rows, "ervenyes")))
                continue;
            db::MapResolver values = rowValues(*rows, copied);
            values.set(QStringLiteral("konyvev"), id(target_.id));
            values.set(QStringLiteral("creuser"), user_);
            run(sql, values);
        }
    }

    void postingCodes()
    {
        const QString view = yearView(QStringLiteral("jogcim"));
        auto rows = view.isEmpty() ? nullptr : read(QStringLiteral("select * from ") + view, QStringLiteral("nyit_j"));
        if (!rows)
            return;
        // All columns of the view are taken but the key and the creation time, which are left to
        // the database. The list follows the view, so a new column there is carried without a
        // change here.
        const QStringList columns = columnsExcept(*rows, {QStringLiteral("jogcimid"), QStringLiteral("cretime")});
        const QString sql = insert(QStringLiteral("jogcim"), columns);
        for (bool more = rows->goTop(); more && !rows->eof(); more = rows->skip()) {
            if (!carried(field(*rows, "ervenyes")))
                continue;
            db::MapResolver values = rowValues(*rows, columns);
            // The three account references still hold ids of the source year and are translated to
            // the target chart. One without a counterpart is stored as NULL and the row is copied
            // all the same.
            for (const char *ref : {"fszszid", "aszszid", "elszszid"})
                if (column(*rows, ref) >= 0)
                    values.set(QLatin1String(ref), repoint(field(*rows, ref)));
            // These come after rowValues() so that they override the source row's year, user and
            // closing date.
            values.set(QStringLiteral("konyvev"), id(target_.id));
            values.set(QStringLiteral("creuser"), user_);
            values.set(QStringLiteral("ervenyes"), Value::null());
            run(sql, values);
        }
    }

    void journals()
    {
        // Unlike the other kinds, journals are not filtered by carried(): every journal of the
        // source year is copied, closed or not.
        auto rows = read(QStringLiteral("select * from naplofej where konyvev = ?source"), QStringLiteral("nyit_n"));
        if (!rows)
            return;
        // Taken from the source row, though `fszsz` is translated below. This list and `set` must
        // not share a name, or the insert would name a column twice.
        const QStringList copied{QStringLiteral("konyvmod"),   QStringLiteral("naplotip"), QStringLiteral("bkod"),
                                 QStringLiteral("naplonev"),   QStringLiteral("fszsz"),    QStringLiteral("bankszamid"),
                                 QStringLiteral("bizhosz"),    QStringLiteral("devizakod"), QStringLiteral("fizmodid"),
                                 QStringLiteral("naploszeml")};
        const QStringList set{QStringLiteral("ervenyes"), QStringLiteral("konyvev"), QStringLiteral("creuser"),
                              QStringLiteral("zarva"),    QStringLiteral("sorszam"), QStringLiteral("rgzsorszam"),
                              QStringLiteral("novekszik"), QStringLiteral("csokken"), QStringLiteral("egyenleg")};
        const QString sql = insert(QStringLiteral("naplofej"), copied + set);
        // Each new journal also gets a first row in rgznaplo, tied to it by its new id.
        const QString batch = QStringLiteral("insert into rgznaplo (naploid, rgzneve, neve, creuser, zart) "
                                             "values (?naploid, ?rgzneve, '', ?creuser, 'N')");
        for (bool more = rows->goTop(); more && !rows->eof(); more = rows->skip()) {
            db::MapResolver values = rowValues(*rows, copied);
            values.set(QStringLiteral("fszsz"), repoint(field(*rows, "fszsz")));
            // The copy is given the last day of the target year at once, where the other kinds
            // leave the date open.
            values.set(QStringLiteral("ervenyes"), decemberLast(target_.ev));
            values.set(QStringLiteral("konyvev"), id(target_.id));
            values.set(QStringLiteral("creuser"), user_);
            values.set(QStringLiteral("zarva"), Value::character(QStringLiteral("N")));
            // Serial numbers, movements and balance start from zero in the new year.
            for (const char *zero : {"sorszam", "rgzsorszam", "novekszik", "csokken", "egyenleg"})
                values.set(QLatin1String(zero), id(0));
            // Without a stored journal there is no new id, and lastInsertId() could return the key
            // of an earlier insert.
            if (!run(sql, values))
                continue;
            // Must be asked right after the insert, before another statement on the connection
            // changes the last id.
            std::int64_t naploid = 0;
            if (const db::Status st = db::lastInsertId(*currentConnection(), naploid); !st) {
                messagebox2(st.error().summary(), msgbox::IconStop);
                continue;
            }
            // Type P, code 01 and target year 2024 give P0124-01-000.
            const QString name = field(*rows, "naplotip").toDisplayString().trimmed()
                                 + field(*rows, "bkod").toDisplayString().trimmed() + target_.ev.right(2)
                                 + QStringLiteral("-01-000");
            run(batch, db::MapResolver{{QStringLiteral("naploid"), id(naploid)},
                                       {QStringLiteral("rgzneve"), Value::character(name)},
                                       {QStringLiteral("creuser"), user_}});
        }
    }

    // Cost centres ('K') and job numbers ('M'): open rows closed at the
    // source year's end, valid rows carried; job numbers leave empty columns
    // to the server's defaults.
    void yearRows(const QString &table, const QString &key, bool leaveEmpty)
    {
        // The quoted form goes into the statements; the plain name is used for the alias. `key`
        // goes into the update unquoted and must be an ordinary column name.
        QString quotedTable;
        if (!db::quotedName(currentConnection()->dialect(), table, quotedTable))
            return;
        auto rows = read(QStringLiteral("select * from %1 where konyvev = ?source").arg(quotedTable), QStringLiteral("nyit_") + table);
        if (!rows)
            return;
        const QStringList columns = columnsExcept(*rows, {key, QStringLiteral("cretime")});
        const QString close = QStringLiteral("update %1 set ervenyes = ?ervenyes where %2 = ?id").arg(quotedTable, key);
        for (bool more = rows->goTop(); more && !rows->eof(); more = rows->skip()) {
            const Value ervenyes = field(*rows, "ervenyes");
            if (!carried(ervenyes))
                continue;
            // With source year 2023 an open row is closed at 2023-12-31. A row already closed on a
            // 31 December keeps its date. The row in memory is not touched, so the copy below is
            // made from the values as read.
            if (!storedDate(ervenyes).toQDate().isValid())
                run(close, db::MapResolver{{QStringLiteral("ervenyes"), decemberLast(source_.ev)},
                                           {QStringLiteral("id"), field(*rows, key.toLatin1().constData())}});
            db::MapResolver values = rowValues(*rows, columns);
            values.set(QStringLiteral("konyvev"), id(target_.id));
            values.set(QStringLiteral("creuser"), user_);
            values.set(QStringLiteral("ervenyes"), Value::null());
            // The column list is made per row, since which columns are empty differs from row to
            // row.
            QStringList present;
            for (const QString &c : columns) {
                // Year and user are always written: they were set just above, so what the source
                // row held in them does not count.
                const bool own = c == QLatin1String("konyvev") || c == QLatin1String("creuser");
                // `ervenyes` counts as empty even when the source row has a date, because its
                // value was set to NULL. With `leaveEmpty` it is therefore left out of the insert,
                // otherwise it is written as NULL.
                const bool empty = c == QLatin1String("ervenyes")
                                   || blank(rows->value(column(*rows, c.toLatin1().constData())));
                if (!leaveEmpty || own || !empty)
                    present << c;
            }
            run(insert(quotedTable, present), values);
        }
    }

    void reportUnmatched()
    {
        if (unmatched_.isEmpty())
            return;
        QStringList numbers = QStringList(unmatched_.cbegin(), unmatched_.cend());
        // A QSet has no fixed order, so the numbers are sorted for the message. They sort as text:
        // 1000 comes before 311.
        numbers.sort();
        messagebox2(QStringLiteral("A(z) %1. évi számlatükörben nincs meg a következő számla, a hivatkozás üres maradt:")
                            .arg(target_.ev)
                        + QLatin1Char('\n') + numbers.join(QStringLiteral(", ")),
                    msgbox::IconExclamation);
    }

    ~Opening()
    {
        // Runs on every way out, so a read that succeeded before a later failure is closed as
        // well.
        for (const QString &alias : aliases_)
            caller_.dataScope().close(alias);
    }

private:
    SqlCaller caller_;
    BookingYear source_;
    BookingYear target_;
    Value user_;
    QStringList aliases_;
    // True once the two maps below have been asked for, even if a read failed.
    bool charts_ = false;
    // Source account id to its number.
    QHash<qint64, QString> numbers_;
    // Number in upper case to target account id.
    QHash<QString, qint64> targetIds_;
    QSet<QString> unmatched_;
};

// One kind of rows: the letter that selects it, the question put to the user and the notice shown
// during the copying. The texts are UTF-8 and are converted where they are shown.
struct Kind {
    QChar letter;
    const char *question;
    const char *notice;
};

// The order is the order of work in openYear. S has to stay before J and N, which look up the
// accounts it creates.
const Kind kinds[] = {
    {u'S', "Számlatükör átmásolása mehet?", "Számlatükör ..."},
    {u'J', "Kontírozó kódok átmásolása mehet?", "Jogcim ..."},
    {u'N', "Naplók átmásolása mehet?", "Naplók ..."},
    {u'K', "Költséghelyek átmásolása mehet?", "Költséghely ..."},
    {u'M', "Munkaszámok átmásolása mehet?", "Munkaszámok ..."},
};

}  // namespace

BookingYear previousYear(const SqlCaller &caller, const BookingYear &target)
{
    const QString alias = QStringLiteral("nyit_elozo");
    // The year is bound as text, one less than the target: "2024" looks for "2023".
    const db::MapResolver ev{{QStringLiteral("ev"), Value::character(QString::number(target.ev.toInt() - 1))}};
    BookingYear source;
    if (!call_sql(SqlCaller{caller.scope, &ev}, QStringLiteral("select evekid, ev from evek where ev = ?ev"), alias))
        return source;
    std::shared_ptr<ResultSet> rows = caller.dataScope().set(alias);
    if (rows->goTop() && !rows->eof())
        source = BookingYear{rows->value(0).toInt(), rows->value(1).toDisplayString().trimmed()};
    caller.dataScope().close(alias);
    // An unset source is returned both when the query failed and when there is no such year;
    // openYear takes an id of 0 as nothing to copy from.
    return source;
}

void nyit(const SqlCaller &caller, QChar kod, const BookingYear &source, const BookingYear &target)
{
    const Kind *kind = nullptr;
    for (const Kind &k : kinds)
        if (k.letter == kod)
            kind = &k;
    // An unknown letter ends quietly. The connection is tested here because Opening uses it
    // without a check of its own.
    if (!kind || !currentConnection())
        return;
    if (messagebox2(QString::fromUtf8(kind->question), msgbox::Question) != msgbox::AnswerYes)
        return;
    uiHost().notice(QString::fromUtf8(kind->notice), 0, NoticeMode::NoWait);
    // Made anew for each kind, so the target chart is read after the accounts have been copied. It
    // lives to the end of the function, past the report.
    Opening opening(caller, source, target);
    // A letter added to `kinds` needs a case here, or the user is asked and nothing is copied.
    switch (kod.unicode()) {
    case u'S': opening.chart(); break;
    case u'J': opening.postingCodes(); break;
    case u'N': opening.journals(); break;
    case u'K': opening.yearRows(QStringLiteral("ktghely"), QStringLiteral("ktghelyid"), false); break;
    case u'M': opening.yearRows(QStringLiteral("munkszam"), QStringLiteral("munkid"), true); break;
    default: break;
    }
    // The notice is taken down before the report, which may open a message box.
    uiHost().clearNotice();
    opening.reportUnmatched();
}

void openYear(const SqlCaller &caller, const BookingYear &target)
{
    const BookingYear source = previousYear(caller, target);
    if (source.id == 0)
        return;
    for (const Kind &k : kinds)
        nyit(caller, k.letter, source, target);
}

}  // namespace tav
