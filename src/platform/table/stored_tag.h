#pragma once
// The definition of an index tag as table files keep it: text, to be
// compiled into a key function when the table is opened.

#include <QList>
#include <QString>

namespace tav {

struct StoredTag {
    QString name;
    QString key;           //!< key expression
    QString forCondition;  //!< FOR expression, '' when none
    bool descending = false;
    bool unique = false;
    bool candidate = false;

    friend bool operator==(const StoredTag &, const StoredTag &) = default;
};

using StoredTags = QList<StoredTag>;

}  // namespace tav
