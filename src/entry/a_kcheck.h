#pragma once
// The dictionary check box: bound to a logical or number column of the edit
// buffer, with the keys of data entry (Esc cancels the edit, PgDn saves the
// row, F4 opens the calculator). It checks no rule of its own.

#include "foundation/base_controls.h"
#include "platform/value/value.h"

namespace tav {

class entry_host;

class a_kcheck : public a_check {
    Q_OBJECT
public:
    explicit a_kcheck(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void calculate();
    entry_host *entryHost() const;
};

}  // namespace tav
