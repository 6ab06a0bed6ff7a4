/*
 * Turns the default text of a dictionary field into a value of the field's type. Text that starts
 * with a letter counts as an expression and goes to the caller's evaluator; other text is read as
 * a literal.
 */
#include "entry/field_default.h"

#include "foundation/utility.h"

namespace tav {

namespace {

// The expression after '&' is read up to this many characters.
constexpr int kAmpersandExpressionWidth = 20;

bool beginsWithLetter(const QString &text)
{
    const QString t = text.trimmed();
    return !t.isEmpty() && t.front().isLetter();
}

}  // namespace

std::optional<Value> fieldDefault(const QString &fieldType, const QString &defaultpar, const DefaultEvaluator &evaluate)
{
    const QString trimmed = defaultpar.trimmed();
    // Tested before the type, so it works for character fields too: '&date()' evaluates 'date()'.
    if (trimmed.startsWith(u'&'))
        return evaluate(trimmed.mid(1, kAmpersandExpressionWidth));
    const QString type = fieldType.trimmed().toUpper();
    const bool expression = beginsWithLetter(defaultpar);
    if (type == u"N" || type == u"Y" || type == u"I" || type == u"F" || type == u"B")
        return expression ? evaluate(defaultpar) : std::optional<Value>(Value::number(leadingNumber(defaultpar)));
    if (type == u"D")
        return expression ? evaluate(defaultpar) : std::optional<Value>(Value::date(Date::parse(trimmed)));
    if (type == u"T")
        return expression ? evaluate(defaultpar) : std::optional<Value>(Value::dateTime(DateTime::parse(trimmed)));
    // '.T.' begins with a dot and so is read as a literal; any other literal gives false.
    if (type == u"L")
        return expression ? evaluate(defaultpar)
                          : std::optional<Value>(Value::logical(trimmed.compare(QLatin1String(".T."), Qt::CaseInsensitive) == 0));
    // Remaining types take the text as it stands, untrimmed and never evaluated.
    return Value::character(defaultpar);
}

}  // namespace tav
