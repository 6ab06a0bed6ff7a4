#pragma once
// How the list grid makes a column of a field: the caption, the width, the
// bound source and the mask come from the field's dictionary row; a field
// without one shows its bare upper-case name.

#include "foundation/grid_column_model.h"

namespace tav {

class RowView;

// The part of a bound source after its last point.
QString fieldOfBinding(const QString &binding);
// The field a dictionary row describes: its trimmed field_name without the
// result-set name that may qualify it.
QString describedField(const RowView &row);
// The column of the field `fieldName`, which has no dictionary row.
grid_column undescribedColumn(const QString &fieldName);
// The column of the field that the dictionary row `row` describes, over the
// result set `recsource`.
grid_column describedColumn(const RowView &row, const QString &recsource);

}  // namespace tav
