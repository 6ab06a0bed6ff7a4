#pragma once
// "Nyomtatási tulajdonságok": whether a report column prints a value that
// repeats the one above it (`noreprint` of the current `kivmezo` row).

#include "foundation/class_registry.h"
#include "query/layout_dialog.h"

class QAbstractButton;
class QCheckBox;
class QLineEdit;

namespace tav {

class printwhen : public layout_dialog {
    Q_OBJECT
public:
    printwhen(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope);

    QLineEdit *feltetel = nullptr;         //!< the print condition (kept nowhere)
    QCheckBox *ures = nullptr;             //!< "Sor eltávolítása ha üres" (kept nowhere)
    QCheckBox *elnyomas = nullptr;         //!< "Ismétlődő tételek elnyomása"
    QAbstractButton *rendben = nullptr;
    QAbstractButton *megse = nullptr;
};

}  // namespace tav
