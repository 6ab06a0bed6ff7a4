#pragma once
// Compiles the key and FOR expressions of stored index tags into functions on
// rows. One hook for the whole program: the expression evaluator installs
// itself with setTagExpressionCompiler(); until it does, the built-in
// compiler understands the keys most tables use: a field name, UPPER(field),
// and concatenations of character fields with '+' (each term a field or
// UPPER(field)). FOR conditions need the evaluator.

#include "platform/value/field.h"
#include "platform/rows/index_tag.h"
#include "platform/core/io_result.h"

#include <QString>
#include <functional>
#include <memory>

namespace tav {

struct TagExpressionCompiler {
    std::function<IoResult<std::shared_ptr<const RowKeyFunction>>(const QString &expression, const FieldList &fields)> key;
    std::function<IoResult<std::shared_ptr<const RowPredicate>>(const QString &expression, const FieldList &fields)>
        condition;
};

// Replaces the compiler (both members must be set); an empty one restores
// the built-in compiler.
void setTagExpressionCompiler(TagExpressionCompiler compiler);

IoResult<std::shared_ptr<const RowKeyFunction>> makeKeyFunction(const QString &expression, const FieldList &fields);
IoResult<std::shared_ptr<const RowPredicate>> makeTagCondition(const QString &expression, const FieldList &fields);

}  // namespace tav
