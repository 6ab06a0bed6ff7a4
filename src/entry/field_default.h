#pragma once
// The default value of a field from its dictionary `defaultpar`: '&' and an
// expression; for numbers, dates, date-times and logicals an expression when
// it begins with a letter, else the value it spells; for other types the
// text as it stands.

#include "platform/value/value.h"

#include <QString>
#include <functional>
#include <optional>

namespace tav {

// The value of an expression of the dictionary; nullopt when it fails.
using DefaultEvaluator = std::function<std::optional<Value>(const QString &expression)>;

// The default of a field of dictionary type `fieldType` ('C', 'N', 'D', ...);
// nullopt when its expression fails (the field then stays blank).
std::optional<Value> fieldDefault(const QString &fieldType, const QString &defaultpar, const DefaultEvaluator &evaluate);

}  // namespace tav
