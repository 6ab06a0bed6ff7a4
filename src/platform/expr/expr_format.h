#pragma once
// Numbers and values as text, as STR(), VAL() and TRANSFORM() give them.
//
// TRANSFORM masks: an optional function part '@' + codes up to a blank
// (! upper case, Z blank for zero, B left-aligned number, T trimmed, R
// accepted), then a picture. In a picture '9' and '#' take a digit (of a
// number) or a character, 'X' any character, '!' a character turned to upper
// case; in a number '.' places the decimal point and ',' groups (a blank while
// no digit stands left of it). Other characters are copied. A number that does
// not fit fills the picture with '*'.

#include "platform/value/value.h"

#include <QString>
#include <optional>

namespace tav {

//! STR(): `number` rounded to `decimals` and right-aligned in `width`; fewer
//! decimals when it does not fit, '*' x width when the whole part does not.
QString formatStr(const Value &number, int width, int decimals);
//! TRANSFORM() of any value.
QString transformValue(const Value &value, const QString &mask);
//! VAL(): the number at the start of `text` (blanks skipped), 0 when none.
Value readNumber(const QString &text);

}  // namespace tav
