#pragma once
// "Kalkuláció": the total a report column gets, per group (`totaltype`) or,
// when created with an argument, at the end of the report (`totaltype2`).
// Codes: 0 none, 1 count, 2 sum, 3 average, 4 minimum, 5 maximum.

#include "foundation/class_registry.h"
#include "query/layout_dialog.h"

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLineEdit;

namespace tav {

class calcul : public layout_dialog {
    Q_OBJECT
public:
    calcul(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope);

    QLabel *cim = nullptr;            //!< "Mező kalkulációja[ a riport végén]"
    QLineEdit *nev = nullptr;         //!< "Az oszlop neve"
    QButtonGroup *opciok = nullptr;   //!< options 1 to 6: code + 1
    QAbstractButton *rendben = nullptr;
    QAbstractButton *megse = nullptr;

private:
    QString column() const;
};

}  // namespace tav
