#pragma once
// The output dialog's workbooks (Office Open XML, through libxlsxwriter).
//
// The formatted one, from `q1`: the title (`_lek.fejlec`) in B2, the column
// titles in row 4 framed and filled turquoise, today's date in row 1 above
// the last column, one row per row of `q1` from row 5 in a thin grid closed
// by a double line, and the sums in the row under it. The columns are the
// chosen rows of `kivmezo` (position letter set, in letter order), each
// taking the next column of `q1`; a row of width 0 takes its column but
// writes nothing. A cross table (last column `_sumx`), or a `kivmezo` with
// no chosen rows or without `width`, gives every column of `q1` under its
// name and no title. Sums, only with a `kivmezo`: under a column of type N or
// Y whose `kezelfunk` has no X; in a cross table under every numeric column
// but the first.
//
// The plain one: the selected set, column names in row 1.

#include "platform/core/io_result.h"

#include <QDate>
#include <QString>
#include <functional>

namespace tav {

class DataScope;
class ResultSet;

//! Told the sheet, row and column of the cell written, a few times a second.
using WorkbookProgress = std::function<void(int sheet, int row, int column)>;

IoStatus writeFormattedWorkbook(DataScope &scope, const QString &path, const QDate &today,
                                const WorkbookProgress &progress = {});
IoStatus writePlainWorkbook(ResultSet &set, const QString &path);

}  // namespace tav
