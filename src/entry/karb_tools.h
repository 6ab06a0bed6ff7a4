#pragma once
// The record-maintenance toolbar "Eszköztár": one toolbar for all open
// data-entry forms; every button runs, through toolrun, an operation of the
// form that is active at the moment of the click. The look is chosen once,
// when the toolbar is made, from the public variable _tools_type ("Betűs":
// captions, "Nagy ikon": 38 x 38 large pictures, else small pictures).

#include <QToolBar>
#include <optional>

class QToolButton;

namespace tav {

class a_form;

// The form the toolbar acts on: the active sub-window's form of the main
// window, else the active window when it is a form; nullptr when none.
a_form *activeForm();

// Runs the operation `metodus` on the active form, when there is one, its
// class is the data-entry form class itself and its edit state allows it: while
// it edits only a call with `edit_is` and without `par3` runs. With `par3`
// the operation gets that one-digit argument. A refused call does nothing.
void toolrun(const QString &metodus, bool edit_is = false, std::optional<int> par3 = std::nullopt);

class karb_tools : public QToolBar {
    Q_OBJECT
public:
    // A toolbar that lives as long as `creator`, docked at the top of
    // `mainWindow` when one is given.
    explicit karb_tools(a_form *creator, QMainWindow *mainWindow = nullptr);

    // The button `number` (1 to 22, in the toolbar's order).
    QToolButton *button(int number) const;
    static constexpr int buttonCount = 22;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QToolButton *> buttons_;
};

}  // namespace tav
