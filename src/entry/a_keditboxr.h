#pragma once
// The edit box without rule checks: at set-up it runs the `inic` lines of
// its field's dictionary row; leaving the form's last input with Tab saves
// the row; its keys are those of the dictionary edit box.

#include "entry/a_keditbox.h"

namespace tav {

class a_keditboxr : public a_keditbox {
    Q_OBJECT
public:
    using a_keditbox::a_keditbox;

protected:
    void creation() override;
    bool checksRules() const override { return false; }
};

}  // namespace tav
