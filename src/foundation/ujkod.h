#pragma once
// The next numeric code of a local table: module programs propose it for a
// new row, report templates and dictionary expressions call it by name
// (`ujkód`).

#include "platform/rows/data_scope.h"
#include "platform/expr/expr_registry.h"

#include <QString>

namespace tav {

// The code after the last one (in the order of the first index tag) of the
// current table's character field `mezo`: the number its text gives plus 1,
// padded on the left with zeros to the field's width ('000123' -> '000124';
// an empty table gives '0001' for a width of 4). A number wider than the
// field keeps all its digits: writing it back fails instead of repeating a
// code. '' when there is no current table or no character field `mezo`.
QString ujkod(DataScope &scope, const QString &mezo);

// Registers `ujkód` in `registry`; it works on the current table of the
// global data scope.
void registerUjkod(FunctionRegistry &registry = FunctionRegistry::global());

}  // namespace tav
