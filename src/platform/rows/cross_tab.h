#pragma once
// The cross table of a three-column result set (row key, column key, value):
// one row per distinct row key, one column per distinct column key, each cell
// the value of its pair. Keys come in ascending order (text by the Hungarian
// collation, numbers and dates by value); the values of rows with the same
// pair are summed; a pair without rows is null.

#include "platform/core/io_result.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace tav {

class ResultSet;

struct CrossTable {
    // The row key's column, then one numeric column per column key, named a
    // two-character prefix and the key (other characters than letters, digits
    // and '_' made '_', cut to ten characters, unique).
    std::shared_ptr<ResultSet> table;
    // The column keys as text, in column order: the columns' headings.
    QStringList columnKeys;
};

// `name` names the result set. Fails, with a Hungarian message, when the set
// has fewer than three columns or its third is not a number.
IoResult<CrossTable> crossTab(ResultSet &source, const QString &name = QStringLiteral("xtab"));

}  // namespace tav
