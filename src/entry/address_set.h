#pragma once
// The address set `k` of a data-entry form: the address boxes (a_cim) are
// bound to `k.<field>`. It is a second view of the one row of the edit
// buffer `t`, so the boxes read the shown row's own columns, and what they
// take is checked, saved and logged with the row like any other field.

#include <QList>

class QWidget;

namespace tav {

class DataScope;
class bound_control;

// Opens `k` over the edit buffer of `scope` while an input below `form` is
// bound to it; closes it when the buffer is not open. Run each time the
// buffer is made anew.
void openAddressSet(QWidget &form, DataScope &scope);
// The same with the form's bound controls found already.
void openAddressSet(const QList<bound_control *> &controls, DataScope &scope);

}  // namespace tav
