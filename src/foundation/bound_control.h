#pragma once
// Controls bound to a row: a control names its source ('t.nev',
// '<alias>.<field>'), a field of the current row of the result set open under
// that alias in the host form's data scope (or a scope given with the
// source). Refreshing pulls the typed value of the current row into the
// control; committing an entry (leaving the control, Enter, a click on a check
// box) pushes the shown value back into the row through the field-fit check.
// No form copies values to and from its controls by hand: it moves the row
// pointer and calls refreshBoundControls.
//
// A control derived from a bound base control may check an entry before it
// is written (acceptEntry) and act after it (entryCommitted).

#include "platform/value/field.h"
#include "platform/value/value.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class QWidget;

namespace tav {

class DataScope;
class ResultSet;

class bound_control {
public:
    virtual ~bound_control() = default;

    // 't.<field>' or '<alias>.<field>' (letter case ignored); '' unbinds.
    // Without `scope` the control reads the data scope of its host form.
    void setControlSource(const QString &source, std::shared_ptr<DataScope> scope = {});
    QString controlSource() const;
    const QString &boundAlias() const { return alias_; }
    const QString &boundField() const { return field_; }
    bool isBound() const { return !field_.isEmpty(); }

    // The set the control is bound to; nullptr when its alias is not open.
    ResultSet *boundSet() const;
    // The bound field's description; nullopt when the set or the field is missing.
    std::optional<Field> boundFieldDescription() const;
    // The value of the bound field in the set's current row (blank at BOF/EOF).
    std::optional<Value> sourceValue() const;

    // Shows the source's value. False, with the control unchanged, when the
    // source is not open or has no such field.
    bool refreshFromSource();
    // Writes the shown value into the source's current row, fitted to the
    // field. True when it was written or equals the row's value already (or the
    // control is unbound). A shown value that does not fit the field: the user
    // is told, the row keeps its value and the control shows it again. An entry
    // the control refuses (acceptEntry): nothing written, the entry stays.
    bool commitToSource();

    // The shown value as the bound field would store it; nullopt when the
    // entry cannot be read as the field's type.
    std::optional<Value> entryValue() const;

protected:
    // The control's widget (for its host form's data scope).
    virtual const QWidget *boundWidget() const = 0;
    // The shown entry read as a value for `field`; nullopt when it cannot be.
    virtual std::optional<Value> readEntry(const Field &field) const = 0;
    // Shows `value` of `field`.
    virtual void showValue(const Value &value, const Field &field) = 0;
    // Hooks of derived controls: a refused entry is not written.
    virtual bool acceptEntry(const Value &fitted) { (void)fitted; return true; }
    virtual void entryCommitted() {}

    // Whether a refresh is under way (a control's change signals then come
    // from the program, not from the user).
    bool refreshing() const { return refreshing_; }

private:
    DataScope *scope() const;

    QString alias_;
    QString field_;
    std::shared_ptr<DataScope> scope_;
    bool refreshing_ = false;
};

// Every bound control among the descendants of `root` (the form itself when it is one).
QList<bound_control *> boundControls(QWidget *root);
// "Refresh the form": every bound control below `root` shows its source.
void refreshBoundControls(QWidget *root);
void refreshBoundControls(const QList<bound_control *> &controls);

// How a text entry shows a value of `field` and reads it back: text without
// its trailing blanks, numbers with the field's decimals, dates 'yyyy.mm.dd'
// (the empty date as ''), logicals .T./.F.
QString entryText(const Value &value, const Field &field);
// nullopt when `text` is not a value of the field's type ('12a' for a number).
std::optional<Value> parseEntryText(const QString &text, const Field &field);

}  // namespace tav
