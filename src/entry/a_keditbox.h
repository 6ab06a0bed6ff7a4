#pragma once
// The dictionary edit box for long text: the rule check of its field on
// leaving (without the unique-code test), a save when the last input of the
// form is left with Tab, Esc to cancel the edit, and Enter in an empty box
// moving on instead of starting a line.

#include "entry/dictionary_rules.h"
#include "foundation/base_controls.h"

namespace tav {

class entry_host;

class a_keditbox : public a_editbox {
    Q_OBJECT
public:
    explicit a_keditbox(QWidget *parent = nullptr);

    QString fieldName() const { return boundFieldName(controlSource()); }
    Value value() const;

    // The rule check without the unique-code test; false when the required
    // test or the validity rule failed (the failure colours are shown then).
    bool user_lostfocus();
    bool showsFailure() const { return failure_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void lostFocus() override;
    // Whether leaving runs the rule check.
    virtual bool checksRules() const { return true; }
    entry_host *entryHost() const;

private:
    bool failure_ = false;
};

}  // namespace tav
