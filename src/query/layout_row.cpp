/*
 * Reads and writes one row through the scope's current work area, which is looked up again on each
 * call. Selecting another result set or moving its cursor therefore redirects this object.
 */
#include "query/layout_row.h"

#include "platform/rows/data_scope.h"
#include "platform/rows/result_set.h"

namespace tav {

ResultSet *layout_row::set() const
{
    return scope_.current();
}

bool layout_row::isFieldList() const
{
    return scope_.currentAlias().compare(QLatin1String("kivmezo"), Qt::CaseInsensitive) == 0;
}

// A missing set, a cursor past the end and an unknown column all come back as null, so the readers
// below need no checks of their own.
Value layout_row::value(const QString &field) const
{
    const ResultSet *rows = set();
    if (!rows || rows->eof())
        return Value::null();
    return rows->value(field).value_or(Value::null());
}

int layout_row::number(const QString &field) const
{
    const Value v = value(field);
    return v.isNumeric() ? v.toInt() : 0;
}

// In a column that is not logical, any nonzero number counts as set, so 2 is true; text and null
// are false.
bool layout_row::flag(const QString &field) const
{
    const Value v = value(field);
    return v.type() == Type::Logical ? v.toBool() : v.isNumeric() && v.toInt() != 0;
}

// The column's declared type decides the form written, which `flag` can read back either way.
void layout_row::setFlag(const QString &field, bool on) const
{
    ResultSet *rows = set();
    if (!rows)
        return;
    const int column = rows->fieldIndex(field);
    if (column < 0)
        return;
    rows->replace(column, rows->fields()[column].type == Type::Logical ? Value::logical(on) : Value::number(on ? 1 : 0));
}

void layout_row::setNumber(const QString &field, qint64 number) const
{
    if (ResultSet *rows = set(); rows && rows->fieldIndex(field) >= 0)
        rows->replace(field, Value::number(number));
}

void layout_row::setText(const QString &field, const QString &text) const
{
    if (ResultSet *rows = set(); rows && rows->fieldIndex(field) >= 0)
        rows->replace(field, Value::character(text));
}

}  // namespace tav
