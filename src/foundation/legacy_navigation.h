#pragma once
// The navigation routines of the older local-table generation of the module
// programs: seek with the pointer left on the next key, a row looked up into
// a result file, a step from a found row, rows selected by key prefix and
// condition, a column filled by lookups, and a table copied through a field
// map. Tables are named by file name ('vevo.dbf'); the alias is the name up
// to its first point. A table that is not open is opened shared through nuse.
//
// Result files are work files of the program: they are created (exclusive)
// in the working folder, never outside it, or emptied when they are open.
// Several routines take the number of a server connection, whose branch does
// nothing: with a number other than 0 they return false at once.

#include "platform/rows/data_scope.h"

#include <QString>

namespace tav {

// 'vevo.dbf' -> 'vevo', 'adat\vevo.x.dbf' -> 'vevo'.
QString legacyAlias(const QString &fileName);

// Seeks `_mit` as a key prefix in the current set's order; without a match
// the pointer stands on the next higher key (end of file past the last).
bool softseek(DataScope &scope, const Value &_mit);

// Looks `find_string` up in `dbf_name` by the tag `order_name`, takes the last
// row when it is not there, and makes that row the only row of `result_file`.
// True when the key was found.
bool xseek(DataScope &scope, const QString &dbf_name, const QString &order_name, const Value &find_string,
           const QString &result_file, int remote_connection = 0);

// Finds `find_string` by the tag `find_order`, then moves in the order
// `order_name`: back by `skip_rate` rows when it is negative, else one row
// forward. Running past the last row ("Állomány vége!") leaves the pointer on
// the last row, past the first ("Állomány eleje!") on the first; the message
// only with `need_message`, and the result is then false. Otherwise the row
// reached becomes the only row of `result_file` when one is named; true.
bool xskip(DataScope &scope, const QString &dbf_name, const QString &order_name, const QString &find_order,
           const Value &find_string, int skip_rate, const QString &result_file, bool need_message,
           int remote_connection = 0);

// Copies into `result_file` every row of `dbf_name` whose key in `order_name`
// begins with the trimmed `find_string` and for which the condition
// `macro_for` (an expression) holds. True when a row was copied.
bool xseek_select(DataScope &scope, const QString &dbf_name, const QString &order_name, const QString &find_string,
                  const QString &result_file, const QString &macro_for = QStringLiteral("1=1"),
                  int remote_connection = 0);

// For each row of the open set `result_file`: the expression `find_string`
// on it gives a key; when the key is not empty and `dbf_name` has it in
// `order_name`, the expression `give_field` on the found row is written into
// `result_field`. True when a key was found.
bool seek_fill(DataScope &scope, const QString &dbf_name, const QString &order_name, const QString &give_field,
               const QString &result_file, const QString &find_string, const QString &result_field);

// Appends a row to `result_table` for every row of `search_table`, filled
// through the field map `convert_table` (`mit` an expression on the source
// row, `hova` the target field; rows with an empty `hova` are skipped, empty
// values are not written). Unless `re_create`, `result_table` is opened
// exclusive and emptied first; with it the caller has it open. False, with
// nothing copied, when a table cannot be opened or the map does not compile.
bool dbf_todbf(DataScope &scope, const QString &search_table, const QString &result_table, bool re_create,
               const QString &convert_table);

}  // namespace tav
