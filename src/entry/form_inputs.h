#pragma once
// The controls of a data-entry form as its editing steps walk them: the kind
// of each, its class and name, its bound source, its place in the tab order,
// its dictionary flags (`kezelfunk`), and whether it is read-only. Page
// frames are tab widgets: their controls are their pages, each a container.

#include "foundation/resizable.h"
#include "platform/value/value.h"

#include <QList>
#include <QString>

class QWidget;

namespace tav {

// The controls directly inside `container`, in the order they were made; the
// pages of a page frame.
QList<QWidget *> controlsOf(const QWidget *container);

class form_input {
public:
    explicit form_input(QWidget *widget);

    QWidget *widget() const { return widget_; }
    control_kind kind() const { return kind_; }
    // The class as the system names it ('a_ktextbox'), and whether the control
    // is of `className` or a class derived from it.
    QString className() const;
    bool inherits(const char *className) const;
    bool nameContains(const char *part) const;
    // 't.<field>'; '' for a control bound to nothing.
    QString controlSource() const;
    // The bound field (the source from its third character on, at most 10).
    QString field() const;
    int tabIndex() const;
    // The flags the form copied in; '' for a control that carries none.
    QString kezelfunk() const;
    bool hasFlag(QChar flag) const { return kezelfunk().contains(flag); }
    void setKezelfunk(const QString &flags);
    // Only text boxes, edit boxes, spinners and check boxes can be read-only.
    bool readOnly() const;
    void setReadOnly(bool readOnly);
    // Shown value: a check box's state as a logical, a bound input's entry as
    // its field stores it (its text when it cannot be read so).
    Value value() const;
    // The input (and so its field of the edit buffer) takes `value`; false,
    // with nothing changed, when the value does not fit the field.
    bool setValue(const Value &value);

private:
    QWidget *widget_;
    control_kind kind_;
};

// The caption that names `input` in messages: the form's label a_label<n>
// (anywhere on the form), n the number at the end of the input's name, or of
// its container's when it stands in a look-up or value-list box; '' when the
// form has no such label.
QString labelCaption(const QWidget *form, const form_input &input);

}  // namespace tav
