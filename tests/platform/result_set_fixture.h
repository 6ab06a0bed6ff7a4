#pragma once
// Small builders for result-set tests.

#include "platform/rows/result_set.h"

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <vector>

namespace tav::testing {

inline Field field(const char *name, Type type, int width = 10, int decimals = 0, bool nullable = false)
{
    Field f;
    f.name = QString::fromUtf8(name);
    f.type = type;
    f.width = width;
    f.decimals = decimals;
    f.nullable = nullable;
    return f;
}

inline Value chr(const char *s)
{
    return Value::character(QString::fromUtf8(s));
}

// A set with fields `id` N(5) and `name` C(20), one row per name; ids count from 1.
inline std::shared_ptr<ResultSet> namesSet(std::initializer_list<const char *> names, const char *setName = "names")
{
    auto set = ResultSet::create(QString::fromUtf8(setName), {field("id", Type::Numeric, 5), field("name", Type::Character, 20)});
    std::int64_t id = 0;
    for (const char *n : names)
        set->append({Value::number(++id), chr(n)});
    set->goTop();
    return set;
}

// The trimmed `name` of every visible record in the set's order.
inline QStringList visibleNames(const ResultSet &set)
{
    QStringList out;
    const int column = set.fieldIndex(QStringLiteral("name"));
    for (int recno : set.visibleRecnos())
        out.append(text::rtrim(set.store()->value(recno - 1, column).text()));
    return out;
}

inline QStringList qsl(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *s : items)
        out.append(QString::fromUtf8(s));
    return out;
}

}  // namespace tav::testing
