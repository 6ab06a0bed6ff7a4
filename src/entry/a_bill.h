#pragma once
// "Érvényes forró billenytűk": the hot keys of a data-entry form (its
// `hot_menu`) in a read-only list, modal, in the calling form's data scope.

#include "foundation/a_form.h"

namespace tav {

class a_btn_ok;
class a_grid;

class a_bill : public a_form {
    Q_OBJECT
public:
    explicit a_bill(a_form &caller);

    a_grid *Grid1;
    a_btn_ok *Command1;

    // Shows the list of `caller`'s hot keys and returns when it has closed.
    static void run(a_form &caller);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

}  // namespace tav
