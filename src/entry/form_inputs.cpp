/*
 * Wraps one widget of a data-entry form so that the editing steps can ask for its class, binding,
 * flags, read-only state and value without knowing the concrete control. Reads and writes go
 * through widget properties or, for a control bound to a field, through its bound_control
 * interface and the result set behind it. A wrapper holds just the widget pointer and the kind
 * taken at construction, so it must not outlive the widget.
 */
#include "entry/form_inputs.h"

#include "entry/dictionary_rules.h"
#include "entry/entry_host.h"
#include "foundation/bound_control.h"
#include "foundation/widget_properties.h"
#include "platform/rows/result_set.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTabWidget>

namespace tav {

namespace {

constexpr char kNamespace[] = "tav::";

// The digits the name ends in, at most three; '' for none.
QString trailingDigits(const QString &name)
{
    // Counts back from the end: 'a_ktextbox1234' gives '234', and a name that does not end in a
    // digit gives ''.
    qsizetype start = name.size();
    while (start > 0 && name.size() - start < 3 && name.at(start - 1).isDigit())
        --start;
    return name.mid(start);
}

}  // namespace

QList<QWidget *> controlsOf(const QWidget *container)
{
    QList<QWidget *> controls;
    // Qt keeps the pages inside an internal stacked widget, so the direct children of the tab
    // widget would be its inner parts and not the pages.
    if (const auto *pages = qobject_cast<const QTabWidget *>(container)) {
        for (int i = 0; i < pages->count(); ++i)
            controls.append(pages->widget(i));
        return controls;
    }
    for (QObject *child : container->children())
        if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow())
            controls.append(w);
    return controls;
}

form_input::form_input(QWidget *widget) : widget_(widget), kind_(resizable::kindOf(widget)) {}

QString form_input::className() const
{
    QString name = QString::fromLatin1(widget_->metaObject()->className());
    if (name.startsWith(QLatin1String(kNamespace)))
        name.remove(0, sizeof(kNamespace) - 1);
    return name;
}

bool form_input::inherits(const char *name) const
{
    return widget_->inherits((QByteArray(kNamespace) + name).constData());
}

bool form_input::nameContains(const char *part) const
{
    return widget_->objectName().contains(QLatin1String(part), Qt::CaseInsensitive);
}

QString form_input::controlSource() const
{
    const auto *bound = dynamic_cast<const bound_control *>(widget_);
    return bound ? bound->controlSource() : QString();
}

QString form_input::field() const
{
    return boundFieldName(controlSource());
}

int form_input::tabIndex() const
{
    return tab_index(widget_);
}

QString form_input::kezelfunk() const
{
    return widget_->property("kezelfunk").toString();
}

void form_input::setKezelfunk(const QString &flags)
{
    // setProperty() with an undeclared name would create a dynamic property, and kezelfunk() would
    // then report flags on a control that carries none.
    if (widget_->metaObject()->indexOfProperty("kezelfunk") >= 0)
        widget_->setProperty("kezelfunk", flags);
}

bool form_input::readOnly() const
{
    const std::optional<Value> ro = widgetProperty(widget_, QStringLiteral("ReadOnly"));
    return ro && ro->toBool();
}

void form_input::setReadOnly(bool readOnly)
{
    setWidgetProperty(widget_, QStringLiteral("ReadOnly"), Value::logical(readOnly));
}

Value form_input::value() const
{
    // A checkable button answers with its state before its binding is looked at; a bound control
    // without an entry value falls through to its Value property.
    if (const auto *check = qobject_cast<const QAbstractButton *>(widget_); check && check->isCheckable())
        return Value::logical(check->isChecked());
    if (const auto *bound = dynamic_cast<const bound_control *>(widget_))
        if (const std::optional<Value> entry = bound->entryValue())
            return *entry;
    return widgetProperty(widget_, QStringLiteral("Value")).value_or(Value());
}

bool form_input::setValue(const Value &value)
{
    auto *bound = dynamic_cast<bound_control *>(widget_);
    ResultSet *set = bound ? bound->boundSet() : nullptr;
    if (!set)
        return setWidgetProperty(widget_, QStringLiteral("Value"), value);
    // The field is written first and the control then refreshed from it. A refused value returns
    // before the refresh, so the control is left alone too.
    if (!set->replace(bound->boundField(), value))
        return false;
    bound->refreshFromSource();
    return true;
}

QString labelCaption(const QWidget *form, const form_input &input)
{
    QString digits = trailingDigits(input.widget()->objectName());
    // The nearest a_ker or a_comker around the input replaces the input's own digits: a_ktextbox1
    // inside a_ker12 looks for a_label12. A box without a number gives '' even when the input has
    // one.
    for (const QWidget *w = input.widget()->parentWidget(); w && w != form; w = w->parentWidget()) {
        if (w->inherits("tav::a_ker") || w->inherits("tav::a_comker")) {
            digits = trailingDigits(w->objectName());
            break;
        }
    }
    if (digits.isEmpty())
        return {};
    const QString name = QStringLiteral("a_label") + digits;
    for (const QLabel *label : form->findChildren<QLabel *>())
        if (label->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return label->text();
    return {};
}

}  // namespace tav
