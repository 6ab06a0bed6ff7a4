/*
 * Turns a dictionary row, or a bare field name, into a grid column whose source is written as
 * set.field; fieldOfBinding() takes such a source apart again.
 */
#include "entry/kgrid_columns.h"

#include "platform/rows/row_view.h"

#include <algorithm>

namespace tav {

namespace {

QString textOf(const RowView &row, const char *name)
{
    const std::optional<Value> v = row.value(QString::fromLatin1(name));
    return v && !v->isNull() ? v->text().trimmed() : QString();
}

}  // namespace

// Without a point lastIndexOf() gives -1, so mid(0) returns the whole name; "cikk.nev" gives
// "nev".
QString fieldOfBinding(const QString &binding)
{
    return binding.mid(binding.lastIndexOf(u'.') + 1);
}

QString describedField(const RowView &row)
{
    return fieldOfBinding(textOf(row, "field_name"));
}

grid_column undescribedColumn(const QString &fieldName)
{
    grid_column c;
    c.field = fieldName.toUpper();
    c.caption = c.field;
    c.width = 10 * int(c.field.size());
    return c;
}

grid_column describedColumn(const RowView &row, const QString &recsource)
{
    grid_column c;
    const QString fieldName = textOf(row, "field_name");
    const QString lekfej = textOf(row, "lekfej");
    c.caption = lekfej.isEmpty() ? textOf(row, "fejlec") : lekfej;
    const std::optional<Value> len = row.value(QStringLiteral("field_len"));
    // Ten pixels a character for the longer of caption and field: a caption of 3 and a field_len
    // of 30 give 300. A missing length counts as 0.
    c.width = 10 * std::max<int>(int(c.caption.size()), len ? int(len->toInt()) : 0);
    // A name already qualified by a result-set name stays as it is.
    c.field = fieldName.contains(u'.') ? fieldName : recsource.toLower() + u'.' + fieldName;
    c.mask = textOf(row, "picturepar");
    return c;
}

}  // namespace tav
