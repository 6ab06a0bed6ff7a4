#pragma once
// Field descriptions shared by result sets and table files.

#include "platform/value/value.h"

#include <QList>
#include <QString>

namespace tav {

struct Field {
    QString name;       // stored upper-case-insensitive; compare with sameName()
    Type type = Type::Character;
    int width = 10;     // C: characters; N/F: total width; others: the file format's fixed width
    int decimals = 0;   // N/F only
    bool nullable = false;
    bool binary = false;  // C/M NOCPTRANS: bytes kept as they are

    static bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
};

using FieldList = QList<Field>;

// Index of the field named `name` (case-insensitive), or -1.
inline int fieldIndex(const FieldList &fields, const QString &name)
{
    for (int i = 0; i < fields.size(); ++i)
        if (Field::sameName(fields[i].name, name))
            return i;
    return -1;
}

}  // namespace tav
