/*
 * Converts a value into the form a field of a given type holds, or returns nothing when the two
 * kinds do not go together. Nulls are settled first, so the cases of the switch see only real
 * values. Within a kind the value is adapted, not refused: text is cut or padded, numbers are
 * rounded and dates gain or lose their time.
 */
#include "platform/value/field_fit.h"

namespace tav {

namespace {

Value fittedText(const Field &f, const Value &value)
{
    const QString &s = value.text();
    // A memo text of exactly the right length still goes on, because the result must be of
    // character type.
    if (s.size() == f.width && value.type() == Type::Character)
        return value;
    return Value::character(s.size() > f.width ? s.left(f.width) : s.leftJustified(f.width));
}

}  // namespace

std::optional<Value> fitToField(const Field &f, const Value &value)
{
    if (value.isNull()) {
        // The result is empty for a null the field accepts, which differs from the nullopt of a
        // refusal.
        if (f.nullable || f.type == Type::Null)
            return Value();
        return std::nullopt;
    }
    switch (f.type) {
    case Type::Null:
        return value;
    case Type::Character:
        if (!value.isText())
            return std::nullopt;
        return fittedText(f, value);
    case Type::Memo:
        if (!value.isText())
            return std::nullopt;
        return value.type() == Type::Memo ? value : Value::memo(value.text());
    case Type::Logical:
        if (value.type() != Type::Logical)
            return std::nullopt;
        return value;
    case Type::Numeric:
        if (!value.isNumeric())
            return std::nullopt;
        // Rounds or pads to the field's decimals: with 2 decimals, 2.345 becomes 2.35 and 2.3
        // becomes 2.30.
        return Value::number(value.toDecimal().withScale(f.decimals));
    case Type::Float:
        if (!value.isNumeric())
            return std::nullopt;
        return value.type() == Type::Float ? value : Value::floating(value.toDouble());
    case Type::Integer:
        if (!value.isNumeric())
            return std::nullopt;
        // Rounding must come first because toInt64() cuts toward zero: 2.5 is stored as 3, not 2.
        return value.type() == Type::Integer ? value : Value::integer(value.toDecimal().rounded(0).toInt64());
    case Type::Currency:
        if (!value.isNumeric())
            return std::nullopt;
        return Value::currency(value.toDecimal());
    case Type::Date:
        if (value.type() == Type::Date)
            return value;
        if (value.type() == Type::DateTime)
            return Value::date(value.toDateTime().isEmpty() ? Date() : value.toDateTime().date());
        return std::nullopt;
    case Type::DateTime:
        if (value.type() == Type::DateTime)
            return value;
        // An empty date stays empty instead of becoming a moment at the start of a day.
        if (value.type() == Type::Date)
            return Value::dateTime(value.toDate().isEmpty() ? DateTime() : DateTime::fromParts(value.toDate(), 0));
        return std::nullopt;
    case Type::General:
    case Type::Blob:
        if (!value.isBinary())
            return std::nullopt;
        return value.type() == f.type ? value : Value::binary(value.bytes(), f.type);
    }
    return std::nullopt;
}

}  // namespace tav
