/*
 * Carries values between a control and one field of the current row, in both directions. The
 * binding is kept as two names, and the result set is looked up by alias at each use. A refresh
 * goes from the row through showValue to the control; a commit goes from readEntry through the
 * field-fit check, the comparison with the row and acceptEntry to the write. The two text
 * functions at the end are the shared conversion for controls that show their value as text.
 */
#include "foundation/bound_control.h"

#include "foundation/control_host.h"
#include "foundation/utility.h"
#include "platform/rows/data_scope.h"
#include "platform/value/field_fit.h"

#include <QWidget>

namespace tav {

// The first dot separates the names: 't.nev' gives alias 't' and field 'nev'. A source with no
// dot, or with the dot in front, leaves both names empty and so unbinds the control. The scope is
// replaced on every call, so leaving it out drops one given earlier.
void bound_control::setControlSource(const QString &source, std::shared_ptr<DataScope> scope)
{
    const QString trimmed = source.trimmed();
    const qsizetype dot = trimmed.indexOf(u'.');
    alias_ = dot > 0 ? trimmed.left(dot) : QString();
    field_ = dot > 0 ? trimmed.mid(dot + 1) : QString();
    scope_ = std::move(scope);
}

QString bound_control::controlSource() const
{
    return isBound() ? alias_ + u'.' + field_ : QString();
}

// A scope given with the source wins over that of the host form. The host is searched for on each
// call, so the answer follows the control when it moves to another form.
DataScope *bound_control::scope() const
{
    if (scope_)
        return scope_.get();
    const control_host *host = control_host::of(boundWidget());
    return host ? host->boundScope() : nullptr;
}

// Nothing is cached, so a set reopened under the same alias is picked up by itself. The returned
// pointer does not own the set and should not be kept.
ResultSet *bound_control::boundSet() const
{
    DataScope *s = isBound() ? scope() : nullptr;
    return s ? s->set(alias_).get() : nullptr;
}

std::optional<Field> bound_control::boundFieldDescription() const
{
    const ResultSet *set = boundSet();
    const int column = set ? set->fieldIndex(field_) : -1;
    if (column < 0)
        return std::nullopt;
    return set->fields().at(column);
}

std::optional<Value> bound_control::sourceValue() const
{
    const ResultSet *set = boundSet();
    return set ? set->value(field_) : std::nullopt;
}

bool bound_control::refreshFromSource()
{
    const ResultSet *set = boundSet();
    const int column = set ? set->fieldIndex(field_) : -1;
    if (column < 0)
        return false;
    // The flag must surround showValue, since that call can fire the widget's change signals, and
    // refreshing() is how a derived control tells them from user input.
    refreshing_ = true;
    showValue(set->value(column), set->fields().at(column));
    refreshing_ = false;
    return true;
}

std::optional<Value> bound_control::entryValue() const
{
    const std::optional<Field> field = boundFieldDescription();
    if (!field)
        return std::nullopt;
    // Either step can fail: the entry may be unreadable as the field's type, or readable but not
    // fit the field. Both come out as nullopt.
    const std::optional<Value> entry = readEntry(*field);
    return entry ? fitToField(*field, *entry) : std::nullopt;
}

// A missing set or field counts as success, so an unbound control never blocks its caller. False
// means the entry did not reach the row.
bool bound_control::commitToSource()
{
    const std::optional<Field> field = boundFieldDescription();
    if (!field)
        return true;
    if (field->type == Type::General || field->type == Type::Blob)
        return true;  // a binary object is never typed in
    const std::optional<Value> fitted = entryValue();
    ResultSet *set = boundSet();
    if (!fitted) {
        messagebox2(QStringLiteral("Hibás érték a(z) %1 mezőben!").arg(field->name.trimmed()));
        refreshFromSource();
        return false;
    }
    // An unchanged value ends here, before the hooks and the write. This is why Enter followed by
    // leaving the control does not run acceptEntry and entryCommitted twice for one entry.
    if (*fitted == *sourceValue())
        return true;
    // No message is shown and the entry stays in the control, so an override that refuses should
    // tell the user why.
    if (!acceptEntry(*fitted))
        return false;
    if (!set->replace(field_, *fitted)) {
        messagebox2(QStringLiteral("Nem írható a(z) %1 mező: %2").arg(field->name.trimmed(), set->lastError()));
        refreshFromSource();
        return false;
    }
    entryCommitted();
    return true;
}

QList<bound_control *> boundControls(QWidget *root)
{
    QList<bound_control *> controls;
    if (!root)
        return controls;
    if (auto *self = dynamic_cast<bound_control *>(root))
        controls.append(self);
    // findChildren cannot search for bound_control, which is not a QObject, so all widgets are
    // fetched and tested by cast. Nested containers are covered as well.
    for (QWidget *child : root->findChildren<QWidget *>())
        if (auto *control = dynamic_cast<bound_control *>(child))
            controls.append(control);
    return controls;
}

void refreshBoundControls(QWidget *root)
{
    refreshBoundControls(boundControls(root));
}

void refreshBoundControls(const QList<bound_control *> &controls)
{
    for (bound_control *control : controls)
        control->refreshFromSource();
}

// The case follows the type of the value, not of the field; the field contributes just the number
// of decimals. Currency has four whatever the field says.
QString entryText(const Value &value, const Field &field)
{
    switch (value.type()) {
    case Type::Null: return QString();
    case Type::Character: return text::rtrim(value.text());
    case Type::Numeric: return value.toDecimal().toString(field.decimals);
    case Type::Currency: return value.toDecimal().toString(4);
    case Type::Date: return value.toDate().isEmpty() ? QString() : value.toDate().toString();
    case Type::DateTime: return value.toDateTime().isEmpty() ? QString() : value.toDateTime().toString();
    default: return value.toDisplayString();
    }
}

std::optional<Value> parseEntryText(const QString &text, const Field &field)
{
    const QString t = text.trimmed();
    switch (field.type) {
    case Type::Character:
    // Text is taken untrimmed, since leading blanks may belong to it; the other types read the
    // trimmed copy.
    case Type::Memo: return Value::character(text);
    case Type::Numeric:
    case Type::Float:
    case Type::Currency:
    case Type::Integer: {
        if (t.isEmpty())
            return Value::number(0);
        QString number = t;
        // A decimal comma and grouping blanks are accepted: "1 234,5" becomes "1234.5" before
        // parsing.
        number.replace(u',', u'.').remove(u' ');
        const std::optional<Decimal> d = Decimal::parse(number);
        return d ? std::optional<Value>(Value::number(*d)) : std::nullopt;
    }
    case Type::Date: {
        const Date d = Date::parse(t);
        // Date::parse gives the empty date both for a blank entry and for an unreadable one, so
        // the text itself decides: blank is stored as the empty date, anything else is refused.
        return (d.isEmpty() && !t.isEmpty()) ? std::nullopt : std::optional<Value>(Value::date(d));
    }
    case Type::DateTime: {
        const DateTime dt = DateTime::parse(t);
        if (!dt.isEmpty() || t.isEmpty())
            return Value::dateTime(dt);
        const Date d = Date::parse(t);  // a date alone is midnight
        return d.isEmpty() ? std::nullopt : std::optional<Value>(Value::dateTime(DateTime::fromParts(d, 0)));
    }
    case Type::Logical: {
        // Dropping the dots lets ".T." and "T" read alike, in either letter case. A blank entry is
        // false, and a letter outside the two lists is refused.
        const QString u = t.toUpper().remove(u'.');
        if (u.isEmpty() || u == u"F" || u == u"N" || u == u"0" || u == u"H")
            return Value::logical(false);
        if (u == u"T" || u == u"Y" || u == u"I" || u == u"1")
            return Value::logical(true);
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

}  // namespace tav
