#pragma once
// "Csoportosítás": the group letter of a report column (`_group`), its sort
// direction (`asc_desc`) and, per group, a page of its own (`pagebreak`) and
// page numbers from 1 (`resetpage`), in the current `kivmezo` row.

#include "foundation/class_registry.h"
#include "query/layout_dialog.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLineEdit;

namespace tav {

class groups : public layout_dialog {
    Q_OBJECT
public:
    groups(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope);

    QLineEdit *nev = nullptr;          //!< "Az oszlop neve"
    QLineEdit *csoportjel = nullptr;   //!< "Csoportjel:", one upper-case letter
    QButtonGroup *rendezettseg = nullptr;  //!< 1 "Emelkedő", 2 "Csökkenő"
    QCheckBox *kulonlap = nullptr;     //!< "Minden csoport külön lapon"
    QCheckBox *lapszam = nullptr;      //!< "Lapszámozás 1-el indul minden csoport után"
    QCheckBox *kiiras = nullptr;       //!< "Csoport kiírása új oldal esetén" (kept nowhere)
    QAbstractButton *kalkulacio = nullptr;
    QAbstractButton *rendben = nullptr;
    QAbstractButton *megse = nullptr;

private:
    void enableGroupOptions();
    void confirm();
};

}  // namespace tav
