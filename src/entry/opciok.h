#pragma once
// "Opciók beállítása": three editing options of one open data-entry form,
// written into the form the moment a box changes; Esc or the close box
// closes the dialog. The dialog holds the form itself, not only its name, so
// that with two forms of one name open it changes the one that opened it.

#include "foundation/a_form.h"

#include <QPointer>

class QCheckBox;

namespace tav {

class opciok : public a_form {
    Q_OBJECT
public:
    explicit opciok(a_form &target);

    QString formname;  //!< the name of the form whose options it shows
    QCheckBox *Check1;  //!< "Törlés csak megerősítés után": ask_before_del
    QCheckBox *Check2;  //!< "Rögzítés csak megerősítés után": ask_before_add
    QCheckBox *Check3;  //!< "Folyamatos felvitel": add_again

    // Shows the options of `target` and returns when the dialog has closed.
    static void run(a_form &target);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCheckBox *option(const char *caption, const char *property);
    QPointer<a_form> target_;
};

}  // namespace tav
