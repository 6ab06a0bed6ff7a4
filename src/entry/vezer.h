#pragma once
// The keyboard of a browsing data-entry form. `vezer`, an invisible button
// that holds the focus only while the form browses, runs the form operation
// that the form's hot-key rows (`hot_menu`) bind to each key; Esc closes the
// form. `save_trap`, an invisible button last in the tab order, stores the
// edited row when the last input is left with Enter or PgDn and never keeps
// the focus.

#include <QPushButton>
#include <QString>

namespace tav {

class ResultSet;
class a_form;

// The operation (trimmed `meprogram`) of the first row of `hot_menu`, in its
// order, whose `mehotkey` is `code`, or, for codes 0 to 255, whose
// `mehotkey2` or `mehotkey3` (trailing blanks ignored, blank matches no
// key) is the upper-case character of the key. '' when no row binds the key
// or the row runs nothing.
QString hot_key_operation(ResultSet &hot_menu, int code);

// Runs the operation `code` is bound to in the form's `hot_menu`; false when
// none is bound or the form has no operation of that name (then nothing runs).
bool run_hot_key(a_form &form, int code);

class vezer : public QPushButton {
    Q_OBJECT
public:
    explicit vezer(a_form *form);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    a_form *form_;
};

class save_trap : public QPushButton {
    Q_OBJECT
public:
    explicit save_trap(a_form *form);

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    a_form *form_;
};

}  // namespace tav
