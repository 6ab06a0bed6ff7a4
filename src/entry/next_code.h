#pragma once
// Counting a text code up to the next one, as the data-entry form proposes
// new codes.

#include <QString>
#include <optional>

namespace tav {

// The code after `last` (trimmed; '0' when there is none yet), `width`
// characters wide. One that begins with a digit counts as a number, padded
// with zeros ('000099' gives '000100'); a number too wide gives 'A' and
// zeros. Any other counts up from its last character: past '9' a character
// becomes '0' and carries into a digit on its left, or becomes 'A' when the
// character on its left is no digit ('AB9' gives 'ABA'); past 'Z' it becomes
// '0' and carries ('AZ' gives 'B0'). nullopt when it cannot count up: a carry
// out of the first character ('ZZ'), or a character that is neither a digit
// nor a capital letter.
std::optional<QString> nextCode(const QString &last, int width);

}  // namespace tav
