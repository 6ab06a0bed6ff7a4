#pragma once
// Short reads and writes of the current row of a result set by field name,
// as the query builder's steps use them everywhere.

#include "platform/rows/result_set.h"

#include <QString>

namespace tav::rows {

// The field as text, trailing and leading blanks dropped ('' for a field the set lacks).
inline QString text(const ResultSet &set, const QString &field)
{
    const auto value = set.value(field);
    if (!value || value->isNull())
        return {};
    return value->isText() ? value->text().trimmed() : value->toDisplayString().trimmed();
}
inline QString text(const ResultSet &set, const char *field) { return text(set, QString::fromLatin1(field)); }

// The field of the stored row `row` (0-based, wherever the pointer is) as
// text, trimmed ('' for null or a field the set lacks).
inline QString textAt(const ResultSet &set, int row, const char *field)
{
    const int index = set.fieldIndex(QString::fromLatin1(field));
    if (index < 0)
        return {};
    const Value value = set.store()->value(row, index);
    return value.isNull() ? QString() : value.isText() ? value.text().trimmed() : value.toDisplayString().trimmed();
}

// The field as text exactly as stored.
inline QString raw(const ResultSet &set, const char *field)
{
    const auto value = set.value(QString::fromLatin1(field));
    return value && value->isText() ? value->text() : QString();
}

inline int number(const ResultSet &set, const char *field)
{
    const auto value = set.value(QString::fromLatin1(field));
    return value ? int(value->toInt()) : 0;
}

inline bool flag(const ResultSet &set, const char *field)
{
    const auto value = set.value(QString::fromLatin1(field));
    return value && value->toBool();
}

inline bool has(const ResultSet &set, const char *field) { return set.fieldIndex(QString::fromLatin1(field)) >= 0; }

// Writes a field the set has; a field it lacks is passed over.
inline bool put(ResultSet &set, const char *field, const Value &value)
{
    return !has(set, field) || set.replace(QString::fromLatin1(field), value);
}
inline bool put(ResultSet &set, const char *field, const QString &value) { return put(set, field, Value::character(value)); }
inline bool put(ResultSet &set, const char *field, int value) { return put(set, field, Value::number(value)); }
inline bool putFlag(ResultSet &set, const char *field, bool value) { return put(set, field, Value::logical(value)); }

inline bool same(const QString &a, const QString &b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

}  // namespace tav::rows
