#pragma once
// Fitting a value to the field that is to store it, as REPLACE and APPEND do.

#include "platform/value/field.h"
#include "platform/value/value.h"

#include <optional>

namespace tav {

// The value as field `f` stores it: character text blank-padded or cut to the
// width, numbers converted to the field's kind and rounded to its decimals, dates
// and datetimes converted into each other, a memo or binary kept whole. nullopt
// when the value's type does not fit the field, or it is null and the field
// takes no null.
std::optional<Value> fitToField(const Field &f, const Value &value);

}  // namespace tav
