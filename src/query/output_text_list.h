#pragma once
// The delimited text list of the output dialog (`report1.txt`): a heading
// line from the chosen rows of `kivmezo` (position letter set, in letter
// order; `q1`'s column names when there is no `kivmezo`), then one line per
// row of `q1` from its first row, every column in column order.
//   numbers, currency   whole number right-aligned in 10 (12.7 -> "        13")
//   text                as stored, trailing blanks kept; memos on one line
//   dates, date-times   yyyy.mm.dd, yyyy.mm.dd hh:mm
//   logicals            "Igaz", "Hamis"; binaries empty
// Lines end in CR LF, the text is in code page 1250. A value holding the
// separator, a quote or a line break is quoted, inner quotes doubled, so that
// it cannot shift the columns after it.

#include "platform/core/io_result.h"

#include <QByteArray>
#include <QChar>
#include <QString>

namespace tav {

class DataScope;
class ResultSet;

// Leaves `kivmezo` filtered to its rows with a position letter, ordered by it.
void selectChosenColumns(ResultSet &kivmezo);
//! The list's bytes; fails when `q1` is not open in `scope`.
IoResult<QByteArray> textListBytes(DataScope &scope, QChar separator);
//! Writes the list to `path` (whole or not at all); the bytes written.
IoResult<QByteArray> writeTextList(DataScope &scope, QChar separator, const QString &path);

}  // namespace tav
