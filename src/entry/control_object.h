#pragma once
// A form or control as the expression language reaches it (This, ThisForm):
// a form's own properties (a_form::formProperty), the properties every widget has (Value, InputMask, ReadOnly, Enabled,
// colours, geometry, ...), the control's own declared properties
// (kezelfunk, min_date, ...) by name without regard to letter case, its
// member controls by name, Parent, and the methods SetFocus and Refresh.

#include "platform/expr/expr_scope.h"

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>

namespace tav {

class control_object : public PropertyObject {
public:
    explicit control_object(QWidget *widget) : widget_(widget) {}

    std::optional<Value> property(const QString &foldedName) const override;
    bool setProperty(const QString &foldedName, const Value &value, QString &error) override;
    PropertyObject *member(const QString &foldedName) override;
    std::optional<EvalResult> call(const QString &foldedName, std::span<const Value> args) override;

private:
    QPointer<QWidget> widget_;
    std::map<QWidget *, std::unique_ptr<control_object>> members_;
};

}  // namespace tav
