#pragma once
// The query builder's work tables, all result sets of the builder's data
// scope: the field list `kivmezo` (the dictionary's columns followed by the
// builder's own), the condition list `_sel`, the one-row header `_lek`, the
// table levels `_lek1` and the file list `filek`; and the column layout of
// a query file `<name>.alk`.

#include "platform/rows/result_set.h"
#include "platform/value/field.h"

#include <QString>

namespace tav {

class DataScope;

namespace work_tables {

// The builder's columns that follow the dictionary's in `kivmezo`.
FieldList kivmezoOwnFields();
// `kivmezo`: the columns of the field dictionary `dictionary` (those of `mlt`)
// followed by the builder's own; a dictionary column of the same name as one
// of the builder's is left out.
FieldList kivmezoFields(const FieldList &dictionary);
FieldList selFields();
FieldList lekFields();
FieldList lek1Fields();
FieldList filekFields();

// The columns of a query file; `strunev`, `field_name`, `field_type`,
// `fejlec`, `lekfej` and `picturepar` take their widths from `kivmezo`
// (`fejlec` and `lekfej` at least 20 characters).
FieldList alkFields(const FieldList &kivmezo);

// Creates `kivmezo` (empty), `_lek` (its one row of start values), `_lek1`
// and `filek` (empty) and `_sel` (one blank row) in `scope`, replacing sets
// of those names. `dictionary` gives the leading columns of `kivmezo`.
void create(DataScope &scope, const FieldList &dictionary);

}  // namespace work_tables

// The kinds of rows of a query file, in their write order.
namespace alk_kind {
inline const QString fields = QStringLiteral("MEZOK");
inline const QString conditions = QStringLiteral("SZURO");
inline const QString elements = QStringLiteral("TABLA");
inline const QString levels = QStringLiteral("STRUK");
}  // namespace alk_kind

}  // namespace tav
