#pragma once
// What the search box of the search-and-pick list does with the typed text:
// the first key of the current order that the text begins, with the
// system's retries, or the rows whose key contains it.

#include "platform/rows/result_set.h"

#include <QString>
#include <memory>

namespace tav {

// Whether the key of `set`'s current order is a text (false without an order).
bool orderKeyIsText(const ResultSet &set);

// Goes to the first key at or after `text` in the current order and tells
// whether that key begins with it; a text key is tried as typed, in upper
// case, then with the second letter of a Hungarian double letter its last
// letter may begin (c+s, g/n/t+y, s+z, z+s, L+y). A number key is sought
// from the number the text spells, a date key from the first date the text
// can begin. A miss leaves the pointer on the nearest following key.
bool seekTyped(ResultSet &set, const QString &text);

// The rows of `set` whose value of the current order's key contains `wanted`
// (letter case respected) and that `also` lets through when given. The text
// is only compared, never read as an expression. nullptr without an order.
std::shared_ptr<const RowPredicate> keyContains(const ResultSet &set, const QString &wanted,
                                                std::shared_ptr<const RowPredicate> also = nullptr);

}  // namespace tav
