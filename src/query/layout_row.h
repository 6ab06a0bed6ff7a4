#pragma once
// The row a report-layout dialog edits: the current row of the result set
// that the opener selected in its data scope before it created the dialog:
// a column of the field list `kivmezo`, or a format row of `def_rep`
// ("TITLE", "DATE", "HEADER", "FIELD").

#include "platform/value/value.h"

#include <QString>

namespace tav {

class DataScope;
class ResultSet;

class layout_row {
public:
    explicit layout_row(DataScope &scope) : scope_(scope) {}

    // The selected result set; nullptr when the current work area is empty.
    ResultSet *set() const;
    // True when the selected result set is the field list `kivmezo`.
    bool isFieldList() const;

    // The current row's column; null when the set or the column is missing.
    Value value(const QString &field) const;
    QString text(const QString &field) const { return tav::text::rtrim(value(field).text()); }
    int number(const QString &field) const;
    // A flag kept as a logical or as 1 and 0.
    bool flag(const QString &field) const;

    // Writes into the current row in the column's own type: a flag as .T./.F.
    // in a logical column, else as 1 and 0. A missing column is left alone.
    void setFlag(const QString &field, bool on) const;
    void setNumber(const QString &field, qint64 number) const;
    void setText(const QString &field, const QString &text) const;

private:
    DataScope &scope_;
};

}  // namespace tav
