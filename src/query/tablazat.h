#pragma once
// The cross table of a query: the three-column result `q1` (row key, column
// key, value) becomes one row per row key and one column per column key, with
// the row totals in `_sumx`; the report columns `_kivmezo` follow the new
// columns. Works in the builder's data scope on `q1`, `kivmezo` and the
// chosen list (`kivmezo` record numbers in chosen order).

#include <QList>

namespace tav {

class DataScope;

// False, with the user told, when `q1` cannot be made a cross table.
bool tablazat(DataScope &scope, const QList<int> &chosen);

}  // namespace tav
