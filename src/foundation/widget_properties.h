#pragma once
// The properties of a form or control by name, as code lines of the data
// dictionary and the expression language reach them (Value, Caption,
// Enabled, Visible, ReadOnly, Top, Left, Width, Height, ForeColor, ...).
// Names compare without regard to letter case; colours are colour numbers
// (R + 256 G + 65536 B), logicals are .T./.F.

#include "platform/value/value.h"

#include <QString>
#include <optional>

class QWidget;

namespace tav {

// Whether `name` names the property `candidate` (letter case ignored).
inline bool isPropertyName(const QString &name, const char *candidate)
{
    return name.compare(QLatin1String(candidate), Qt::CaseInsensitive) == 0;
}

// The property `name` of `widget`; nullopt when the widget has no such property.
std::optional<Value> widgetProperty(const QWidget *widget, const QString &name);
// Sets it; false when the widget has no such property or the value is of the
// wrong kind (nothing is changed then).
bool setWidgetProperty(QWidget *widget, const QString &name, const Value &value);
// A text box's input mask of the system ('9' a digit, 'X' any character,
// '#' a digit, a blank or a sign, '!' a letter turned to upper case, every
// other character itself) as Qt spells it.
QString qtInputMask(const QString &systemMask);

// The control named `name` (letter case ignored) among the direct controls of `parent`.
QWidget *memberControl(const QWidget *parent, const QString &name);

}  // namespace tav
