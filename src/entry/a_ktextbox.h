#pragma once
// The dictionary text box: the rules of its field's dictionary row (set-up
// lines, input mask, no entry for identities, the check on leaving) and the
// keys of data entry (Enter moves on, Esc cancels the edit, PgDn saves the
// row, F4 opens the calculator).

#include "entry/dictionary_rules.h"
#include "foundation/base_controls.h"

namespace tav {

class entry_host;

class a_ktextbox : public a_textbox {
    Q_OBJECT
public:
    explicit a_ktextbox(QWidget *parent = nullptr);

    QString fieldName() const { return boundFieldName(controlSource()); }

    // The typed value of the box (its text when it cannot be read as the
    // bound field's type), and writing one: shown and stored in the bound field.
    Value value() const;
    void setValue(const Value &value);

    // The rule check on leaving; paints the failure colours on a failure.
    // Always true: a failed check does not hold the focus.
    bool user_lostfocus();
    // Whether the failure colours are shown.
    bool showsFailure() const { return failure_; }

    entry_host *entryHost() const;

protected:
    void creation() override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void lostFocus() override;
    // Leaving the box by `key` (the key that left it): the colours, the rule
    // check unless Esc or F4, then a save on PgDn.
    virtual void leaving(int key);
    // Whether the box may take the focus now (it disables itself while browsing).
    virtual bool entryAllowed();
    void paintFailure();

private:
    void calculate();
    bool failure_ = false;
    bool leftByKey_ = false;
};

}  // namespace tav
