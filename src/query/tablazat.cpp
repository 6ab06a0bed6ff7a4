/*
 * Pivots `q1` into a cross table with row totals and builds the report columns that describe it.
 * tablazat checks its input and lets crossTab do the pivot, withRowTotals copies the result with
 * one more column at the end, and reportColumns then walks that table by position. The row key
 * must therefore stay first and the total last. Each refusal comes before anything in the scope is
 * replaced.
 */
#include "query/tablazat.h"

#include "foundation/utility.h"
#include "platform/rows/cross_tab.h"
#include "platform/rows/data_scope.h"
#include "platform/rows/result_set.h"
#include "query/row_access.h"

namespace tav {

namespace {

constexpr int kMaxHeading = 20;

// Returns false so that a caller can tell the user and give up in one statement.
bool fail(const QString &message)
{
    messagebox2(message, msgbox::IconStop);
    return false;
}

// q1 anew: the cross table with the row totals. `_sumx` keeps the values'
// decimals and has room for their sum.
std::shared_ptr<ResultSet> withRowTotals(ResultSet &xtab, const Field &valueField)
{
    FieldList fields = xtab.fields();
    // Four more digits than the value, at least ten in all: width 8 gives 12, width 4 gives 10.
    fields.append(Field{QStringLiteral("_sumx"), Type::Numeric, std::max(valueField.width + 4, 10),
                        valueField.decimals});
    auto q1 = ResultSet::create(QStringLiteral("q1"), fields);
    const int last = xtab.fieldCount();
    for (bool more = xtab.goTop(); more && !xtab.eof(); more = xtab.skip()) {
        Row row = xtab.scatter();
        Decimal sum;
        // Starts at 1 to leave out the row key; a null cell adds nothing to the sum.
        for (int c = 1; c < last; ++c)
            if (!row[c].isNull())
                sum = sum + row[c].toDecimal();
        row.append(Value::number(sum.withScale(valueField.decimals)));
        q1->append(row);
    }
    q1->goTop();
    return q1;
}

// The report columns: the row key's field row as it was, then one row per
// value column (the value field's row, then copies of it) and `_sumx`.
std::shared_ptr<ResultSet> reportColumns(ResultSet &kivmezo, const QList<int> &chosen, const ResultSet &q1,
                                         const QStringList &columnKeys)
{
    auto columns = kivmezo.copyStructure(QStringLiteral("_kivmezo"));
    kivmezo.go(chosen[0]);
    columns->append(kivmezo.scatter());
    // chosen[1], the column field, gets no row of its own: its values become the headings.
    kivmezo.go(chosen[2]);
    const Row pattern = kivmezo.scatter();
    const int maskLength = rows::raw(kivmezo, "picturepar").trimmed().size();
    for (int c = 1; c < q1.fieldCount(); ++c) {
        columns->append(pattern);
        const bool total = c == q1.fieldCount() - 1;
        // Column 0 is the row key, so column c has key c - 1. Only keys are cut to the heading
        // limit.
        QString heading = total ? QStringLiteral("Összesen") : columnKeys.value(c - 1).left(kMaxHeading);
        // Pads on the left to the mask's length: "2024" under a nine-character mask gets five
        // spaces.
        if (!total && maskLength > heading.size())
            heading.prepend(QString(maskLength - heading.size(), QLatin1Char(' ')));
        // The row just appended is counted, so the row key's row stands for A and the first value
        // column gets 64 + 2, "B".
        const QString letter(QChar(64 + columns->recCount()));
        rows::put(*columns, "field_type", QStringLiteral("N"));
        rows::put(*columns, "lekfej", heading);
        rows::put(*columns, "field_name", q1.fields()[c].name.toUpper());
        rows::put(*columns, "pozjel", letter);
        rows::put(*columns, "rel", letter);
        rows::put(*columns, "kezelfunk", QString());
    }
    columns->goTop();
    return columns;
}

}  // namespace

bool tablazat(DataScope &scope, const QList<int> &chosen)
{
    const std::shared_ptr<ResultSet> q1 = scope.set(QStringLiteral("q1"));
    const std::shared_ptr<ResultSet> kivmezo = scope.set(QStringLiteral("kivmezo"));
    if (!q1 || !kivmezo || chosen.size() != 3)
        return fail(QStringLiteral("A táblázathoz pontosan három mezőt kell kiválasztani: sor, oszlop és érték."));
    IoResult<CrossTable> cross = crossTab(*q1);
    if (!cross)
        return fail(cross.error());
    // Copied before `q1` is replaced, since the totals need the value's width and decimals.
    const Field valueField = q1->fields()[2];
    const std::shared_ptr<ResultSet> table = withRowTotals(*cross.value().table, valueField);

    const CurrentAreaGuard keepSelection(scope);
    // reportColumns moves `kivmezo` to the chosen rows; the user's place in it is put back at the
    // end.
    const int fieldListRow = kivmezo->recno();
    scope.open(table, QStringLiteral("q1"), false);
    scope.open(reportColumns(*kivmezo, chosen, *table, cross.value().columnKeys), QStringLiteral("_kivmezo"), false);
    kivmezo->go(fieldListRow);
    return true;
}

}  // namespace tav
