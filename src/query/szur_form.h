#pragma once
// The data-entry form's filter dialog "Szűrő feltételek beállítása": the
// filter editor over the form's own table (the table of the first field of
// `kivmezo`), in the form's data scope. "Rendben" sets the conditions'
// filter on the form's list (the result set named like the table) and gives
// its text in rec_ker ('' when nothing matched); "Mégse" changes nothing.
// The conditions are saved to and read from filter files `<table>_<name>.sel`.

#include "foundation/a_form.h"
#include "foundation/class_registry.h"
#include "platform/value/field.h"

namespace tav {

class a_btn_cancel;
class a_btn_ok;
class save_open;
class szur;

class szur_form : public a_form {
    Q_OBJECT
public:
    szur_form(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope);

    QString akt_stru;  //!< the table whose conditions the dialog sets
    QVariant _tipus;   //!< the creation argument, kept

    szur *panel;
    a_btn_ok *okButton;
    a_btn_cancel *cancelButton;
    save_open *fileButtons;  //!< "Mentés", "Megnyitás", "Új"

    void rendben();
    void mentes();
    void megnyitas();
    void uj();

    // The columns of a filter file.
    static FieldList selFileFields();

protected:
    void Init() override;
};

}  // namespace tav
