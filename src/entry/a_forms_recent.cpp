// Records the user touched lately on a data-entry form: its history rows
// since the start of the day before yesterday, picked from a list or stepped
// through one record at a time. Going to such a record is not a view of it:
// the view log timer stays stopped.

#include "entry/a_forms.h"

#include "entry/ker_form.h"
#include "platform/rows/data_scope.h"
#include "platform/state/clock.h"
#include "platform/state/public_variables.h"

#include <QTimer>
#include <algorithm>

namespace tav {

namespace {

// Name of the history set in the data scope. Both ways of reading the history open it under this
// name, and closeRecent drops it again.
const QString kRecent = QStringLiteral("elozmeny");

// What the history letters mean to the user.
QString eventWord(const QString &letter)
{
    static const std::pair<const char *, const char *> words[] = {
        {"S", "Szemle"}, {"J", "Javít"}, {"T", "Töröl"}, {"U", "Új tétel"}};
    for (const auto &[code, word] : words)
        if (letter == QLatin1String(code))
            return QString::fromUtf8(word);
    // A letter outside the table goes to the user as it stands.
    return letter;
}

}  // namespace

bool a_forms::readRecent(const QString &statement)
{
    const ResultSet *head = dataScope().set(QStringLiteral("struk_fej")).get();
    const Value tableId = head ? head->value(QStringLiteral("tltid")).value_or(Value()) : Value();
    // The bound is midnight at the start of the day two days back: on the 10th, 00:00 on the 8th.
    // The queries compare with a strict greater-than, so a row stamped exactly then is left out.
    const Date since = Date(Clock::today().addDays(-2));
    return runSql(statement, kRecent,
                  {{QStringLiteral("mikorM"), Value::dateTime(DateTime::fromParts(since, 0))},
                   {QStringLiteral("tID"), tableId},
                   {QStringLiteral("useridM"), Value::number(publicVariables().useridm)}});
}

// Moves the list to the row holding this identity; false without a list, an identity field or its
// column in the list.
bool a_forms::goToRecord(const Value &id)
{
    ResultSet *rows = list();
    if (!rows || identity_field.isEmpty())
        return false;
    const int column = rows->fieldIndex(identity_field);
    if (column < 0)
        return false;
    return rows->locate(predicate(
        [column, id](const RowView &row) { return compare(row.value(column), id) == Ordering::Equal; }));
}

void a_forms::closeRecent()
{
    dataScope().close(kRecent);
    one_row_in();
    // The timer is stopped last, after one_row_in has run, so that nothing done there can leave it
    // running.
    Timer1->stop();
}

void a_forms::previous_records()
{
    // The eight added blanks widen the event column, since the loop below writes words over the
    // letters and the longest, Új tétel, has eight characters.
    if (!readRecent(QStringLiteral("select mikor,esemeny+SPACE(8) as esemény,rekordID as azonosító from history "
                                   "where mikor>?mikorM and tablaID=?tID and userid=?useridM order by mikor"))) {
        closeRecent();
        return;
    }
    const std::shared_ptr<ResultSet> recent = dataScope().set(kRecent);
    const int event = recent ? recent->fieldIndex(QStringLiteral("esemény")) : -1;
    for (const int recno : recent ? recent->visibleRecnos() : std::vector<int>()) {
        recent->go(recno);
        const QString letter = recent->value(event).toDisplayString().trimmed();
        recent->replace(event, Value::character(eventWord(letter)));
    }
    // The loop leaves the set on its last row; the pick starts from the first.
    if (recent)
        recent->goTop();
    const int chosen = ker_form::pick(*this, {kRecent, kRecent, false, false});
    // An empty list confirmed names no record.
    if (chosen != 0 && recent && !recent->eof())
        goToRecord(recent->value(QStringLiteral("azonosító")).value_or(Value()));
    closeRecent();
}

void a_forms::previous_rekord(const QString &iranym)
{
    if (!readRecent(QStringLiteral("select mikor,esemeny,rekordID from history where mikor>?mikorM and "
                                   "tablaID=?tID and userid=?useridM order by mikor"))) {
        closeRecent();
        return;
    }
    const std::shared_ptr<ResultSet> recent = dataScope().set(kRecent);
    if (!recent || recent->visibleRecnos().empty()) {
        dataScope().close(kRecent);
        return;
    }
    // One entry per record, where it was touched last; time order stays.
    const int idColumn = recent->fieldIndex(QStringLiteral("rekordID"));
    QList<Value> records;
    const std::vector<int> rows = recent->visibleRecnos();
    // Walking from the newest row back and prepending keeps a record's latest touch: rows 5, 7, 5
    // give 5, then 7 in front, and the older 5 is skipped, so the list is 7, 5.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        // Record numbers count from 1, the rows of the store from 0.
        const Value id = RowView(recent->store().get(), *it - 1).value(idColumn);
        if (std::none_of(records.cbegin(), records.cend(),
                         [&id](const Value &seen) { return compare(seen, id) == Ordering::Equal; }))
            records.prepend(id);
    }
    const Value shown = t() ? t()->value(identity_field).value_or(Value()) : Value();
    const auto at = std::find_if(records.cbegin(), records.cend(),
                                 [&shown](const Value &id) { return compare(id, shown) == Ordering::Equal; });
    const bool back = iranym.trimmed().toUpper() != u"H";
    qsizetype target = -1;
    // From a record not in the list, back goes to the newest entry and forward to the oldest. From
    // 5 in 7, 5, 9 back gives 7 and forward 9.
    if (at == records.cend())
        target = back ? records.size() - 1 : 0;
    else
        target = (at - records.cbegin()) + (back ? -1 : 1);
    // Past either end the target falls outside the list and no move is made; there is no wrapping
    // round.
    if (target >= 0 && target < records.size())
        goToRecord(records.at(target));
    closeRecent();
}

}  // namespace tav
