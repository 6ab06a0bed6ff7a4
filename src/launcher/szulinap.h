#pragma once
// The greeting `szulinap` ("Köszöntés"), which the login shows on the user's
// birthday (argument 1) or name day (any other argument): the wish, the
// bouquet (Images\vir_gcsokor_009.gif), on birthdays the birthday picture
// (Images\happybirthday.gif), and "Tavirka program". Closed from its title bar.

#include "foundation/a_form.h"
#include "foundation/class_registry.h"

class QLabel;

namespace tav {

class szulinap : public a_form {
    Q_OBJECT
public:
    szulinap(const FormArguments &arguments, QWidget *parent = nullptr);

    QLabel *Label1;  //!< the wish
    QLabel *Label2;  //!< "Tavirka program"
    QLabel *Image1;  //!< the bouquet
    QLabel *Image2;  //!< the birthday picture

protected:
    void Init() override;
};

}  // namespace tav
