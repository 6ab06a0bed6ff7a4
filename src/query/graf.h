#pragma once
// The chart of a query's result `q1`, drawn in the builder's chart area and
// kept as a picture in `gen1` of the result set `graftmp` of the builder's
// scope, so that a report can print it.

#include <QList>
#include <QString>
#include <QStringList>

namespace tav {

class ChartView;
class DataScope;
class ResultSet;

// The chart text: the headings, each followed by a tab, CR LF; then every row
// of `q1` the same way. Numbers are whole, right-aligned in 10 characters,
// dates 'yyyy.mm.dd'; logical and missing values are empty cells.
QString chartText(ResultSet &q1, const QStringList &headings);

// The headings (`lekfej`, trimmed) of the chosen fields in chosen order; of a
// cross table those of its report columns `_kivmezo`, one per column.
QStringList chartHeadings(DataScope &scope, const QList<int> &chosen, bool crossTable);

// Draws the chart of `q1` with `chartType` (ChartView's type numbers) and
// keeps its picture in `graftmp`.
void graf(DataScope &scope, const QList<int> &chosen, bool crossTable, ChartView &area, int chartType);

}  // namespace tav
