#pragma once
// The operators of the expression language on values: arithmetic (exact on
// decimals, with overflow checks), text and date arithmetic, comparisons.
// Null on either side gives null; a type mismatch sets `error`.

#include "platform/value/value.h"

#include <QString>

namespace tav {

enum class BinaryOp {
    Add, Subtract, Multiply, Divide, Power, Modulo,
    Equal, ExactEqual, NotEqual, Less, Greater, LessEqual, GreaterEqual, Contains,
};

namespace expr {

// Longest text a result may have.
constexpr qsizetype kMaxText = 16'777'184;

Value binary(BinaryOp op, const Value &a, const Value &b, QString &error);
constexpr bool isComparison(BinaryOp op) { return op >= BinaryOp::Equal; }
// A comparison's three-valued truth without building a value: 1 it holds,
// 0 it does not, -1 a null operand.
int comparisonTruth(BinaryOp op, const Value &a, const Value &b, QString &error);
Value negate(const Value &a, QString &error);

// Orders two non-null values of comparable types; error on a mismatch.
Ordering order(const Value &a, const Value &b, QString &error);
// The language's '=' (non-exact for text) on two non-null values.
bool looseEquals(const Value &a, const Value &b, QString &error);

// Exact decimal of a numeric value (floating point rounded to 10 decimals).
Decimal decimalOf(const Value &v);
// True when the value is an integral number (any numeric type).
bool isWhole(const Value &v);
// True when the decimal is in the range kept exact (20 whole digits).
bool isExactRange(const Decimal &d);
// Checks that a decimal result stays in the exact range; error otherwise.
Value checkedNumber(const Decimal &d, QString &error);
// A floating result, with an error for infinity and NaN.
Value checkedFloat(double d, QString &error);
// Shift a date by days, keeping it in years 1..9999.
Value dateShift(const Date &d, std::int64_t days, QString &error);
// Appends texts with the length limit.
Value concat(const QString &a, const QString &b, QString &error);

QString typeMismatch(const QString &op, const Value &a, const Value &b);
QString overflowError();
QString dateRangeError();

}  // namespace expr
}  // namespace tav
