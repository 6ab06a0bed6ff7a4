#include "entry/control_object.h"

#include "foundation/a_form.h"
#include "foundation/widget_properties.h"

#include <QMetaProperty>

namespace tav {

namespace {

// The property named `name` (letter case ignored) that one of our classes of
// `widget` declares; Qt's own properties are reached by their system names.
QMetaProperty declaredProperty(const QWidget *widget, const QString &name)
{
    const QMetaObject *meta = widget->metaObject();
    const QMetaObject *qtBase = meta;
    while (qtBase && QByteArray(qtBase->className()).startsWith("tav::"))
        qtBase = qtBase->superClass();
    for (int i = qtBase ? qtBase->propertyCount() : 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (name.compare(QLatin1String(p.name()), Qt::CaseInsensitive) == 0)
            return p;
    }
    return {};
}

Value fromVariant(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return Value::logical(v.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
        return Value::number(v.toLongLong());
    default:
        break;
    }
    return Value::character(v.toString());
}

QVariant toVariant(const Value &v, QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
        return int(v.toInt());
    default:
        return v.isText() ? v.text() : v.toDisplayString();
    }
}

QString refused(const QString &property)
{
    return QStringLiteral("A(z) %1 tulajdonság nem kaphatja ezt az értéket.").arg(property);
}

}  // namespace

std::optional<Value> control_object::property(const QString &foldedName) const
{
    if (!widget_)
        return std::nullopt;
    if (const auto *form = qobject_cast<const a_form *>(widget_.data())) {
        if (std::optional<Value> v = form->formProperty(foldedName))
            return v;
    }
    if (std::optional<Value> v = widgetProperty(widget_, foldedName))
        return v;
    const QMetaProperty p = declaredProperty(widget_, foldedName);
    if (!p.isValid())
        return std::nullopt;
    return fromVariant(p.read(widget_));
}

bool control_object::setProperty(const QString &foldedName, const Value &value, QString &error)
{
    if (!widget_)
        return false;
    if (auto *form = qobject_cast<a_form *>(widget_.data()); form && form->formProperty(foldedName)) {
        if (!form->setFormProperty(foldedName, value))
            error = refused(foldedName);
        return true;
    }
    if (widgetProperty(widget_, foldedName)) {
        if (setWidgetProperty(widget_, foldedName, value))
            return true;
        error = refused(foldedName);
        return true;
    }
    const QMetaProperty p = declaredProperty(widget_, foldedName);
    if (!p.isValid() || !p.isWritable())
        return false;
    if (!p.write(widget_, toVariant(value, p.metaType())))
        error = refused(foldedName);
    return true;
}

PropertyObject *control_object::member(const QString &foldedName)
{
    if (!widget_)
        return nullptr;
    QWidget *w = foldedName == QLatin1String("parent") ? widget_->parentWidget() : memberControl(widget_, foldedName);
    if (!w)
        return nullptr;
    std::unique_ptr<control_object> &object = members_[w];
    if (!object)
        object = std::make_unique<control_object>(w);
    return object.get();
}

std::optional<EvalResult> control_object::call(const QString &foldedName, std::span<const Value> args)
{
    (void)args;
    if (!widget_)
        return std::nullopt;
    if (foldedName == QLatin1String("setfocus")) {
        widget_->setFocus(Qt::OtherFocusReason);
        return EvalResult{Value::logical(true), {}};
    }
    if (foldedName == QLatin1String("refresh")) {
        widget_->update();
        return EvalResult{Value::logical(true), {}};
    }
    return std::nullopt;
}

}  // namespace tav
