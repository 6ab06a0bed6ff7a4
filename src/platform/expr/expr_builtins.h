#pragma once
// The standard functions of the expression language, grouped by the file that
// implements them; expr_functions.cpp lists them with their arities. Internal.

#include "platform/expr/expr_registry.h"

#include <optional>

namespace tav::expr {

using Args = std::span<const Value>;

// Argument helpers: each reports a type error through `fc` and returns nullopt.
bool anyNull(Args a);
//! The text of a text argument (pointing into `a`), or nullptr.
const QString *textArg(FunctionContext &fc, Args a, std::size_t i);
std::optional<std::int64_t> intArg(FunctionContext &fc, Args a, std::size_t i);
bool numberArg(FunctionContext &fc, Args a, std::size_t i);
// Date of a date or datetime argument.
std::optional<Date> dateArg(FunctionContext &fc, Args a, std::size_t i);
// A text result, refused beyond the length limit.
Value textResult(FunctionContext &fc, qsizetype length, const std::function<QString()> &make);

// expr_functions.cpp: logic, comparison, numbers, record state, EVALUATE
Value fnEmpty(FunctionContext &, Args);
Value fnIsNull(FunctionContext &, Args);
Value fnNvl(FunctionContext &, Args);
Value fnVarType(FunctionContext &, Args);
Value fnType(FunctionContext &, Args);
Value fnBetween(FunctionContext &, Args);
Value fnInList(FunctionContext &, Args);
Value fnMax(FunctionContext &, Args);
Value fnMin(FunctionContext &, Args);
Value fnRound(FunctionContext &, Args);
Value fnInt(FunctionContext &, Args);
Value fnAbs(FunctionContext &, Args);
Value fnMod(FunctionContext &, Args);
Value fnCeiling(FunctionContext &, Args);
Value fnFloor(FunctionContext &, Args);
Value fnRecno(FunctionContext &, Args);
Value fnRecCount(FunctionContext &, Args);
Value fnEof(FunctionContext &, Args);
Value fnBof(FunctionContext &, Args);
Value fnDeleted(FunctionContext &, Args);
Value fnFound(FunctionContext &, Args);
Value fnEvaluate(FunctionContext &, Args);

// expr_functions_text.cpp
Value fnAllTrim(FunctionContext &, Args);
Value fnLTrim(FunctionContext &, Args);
Value fnRTrim(FunctionContext &, Args);
Value fnUpper(FunctionContext &, Args);
void fnUpperInto(FunctionContext &, Args, Value &);
Value fnLower(FunctionContext &, Args);
void fnLowerInto(FunctionContext &, Args, Value &);
Value fnLeft(FunctionContext &, Args);
Value fnRight(FunctionContext &, Args);
Value fnSubstr(FunctionContext &, Args);
Value fnLen(FunctionContext &, Args);
Value fnAt(FunctionContext &, Args);
Value fnAtc(FunctionContext &, Args);
Value fnOccurs(FunctionContext &, Args);
Value fnStrTran(FunctionContext &, Args);
Value fnChrTran(FunctionContext &, Args);
Value fnPadL(FunctionContext &, Args);
Value fnPadR(FunctionContext &, Args);
Value fnPadC(FunctionContext &, Args);
Value fnSpace(FunctionContext &, Args);
Value fnReplicate(FunctionContext &, Args);
Value fnChr(FunctionContext &, Args);
Value fnAsc(FunctionContext &, Args);

// expr_format.cpp
Value fnStr(FunctionContext &, Args);
Value fnVal(FunctionContext &, Args);
Value fnTransform(FunctionContext &, Args);

// expr_functions_date.cpp
Value fnDate(FunctionContext &, Args);
Value fnDateTime(FunctionContext &, Args);
Value fnTime(FunctionContext &, Args);
Value fnCtod(FunctionContext &, Args);
Value fnDtoc(FunctionContext &, Args);
Value fnDtos(FunctionContext &, Args);
Value fnCtot(FunctionContext &, Args);
Value fnTtoc(FunctionContext &, Args);
Value fnTtod(FunctionContext &, Args);
Value fnDtot(FunctionContext &, Args);
Value fnYear(FunctionContext &, Args);
Value fnMonth(FunctionContext &, Args);
Value fnDay(FunctionContext &, Args);
Value fnDow(FunctionContext &, Args);
Value fnGoMonth(FunctionContext &, Args);

}  // namespace tav::expr
