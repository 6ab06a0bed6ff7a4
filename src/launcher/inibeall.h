#pragma once
// The start options form `inibeall` ("Indítási opciók"): the user, the main
// window's background picture, whether the splash plays and the data-source
// name, written back to tav3.ini for the next start.
//
// The file is replaced whole through a temporary file and a rename, every
// other key and line kept; the single-instance guard is a lock file of its
// own, so it stays held the whole time and no second launcher gets in.

#include "foundation/a_form.h"
#include "foundation/class_registry.h"
#include "platform/core/io_result.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tav {

// The values the start options write.
struct StartOptions {
    QString background;  //!< BackGround
    QString user;        //!< UserId
    bool splash = true;  //!< Splash: YES or NO
    QString server;      //!< Server
};

// Writes `options` into section Defaults of the ini file `path` (made when
// missing): "[Defaults]", then BackGround, UserId, Splash and Server in single
// quotes, values trimmed; the file's other lines follow unchanged. On failure
// the old file stays.
IoStatus writeStartOptions(const QString &path, const StartOptions &options);

class inibeall : public a_form {
    Q_OBJECT
public:
    inibeall(const FormArguments &arguments, QWidget *parent = nullptr);

    QLineEdit *felhasznalo;  //!< "Felhasználó"
    QLineEdit *hatterkep;    //!< "Háttérkép"
    QPushButton *tallozas;   //!< "..." picks the picture
    QRadioButton *kell;      //!< "Kell"
    QRadioButton *nemKell;   //!< "Nem kell"
    QLineEdit *kapcsolat;    //!< "Kapcsolat név"
    QPushButton *rendben;
    QPushButton *megse;

    // OK: writes tav3.ini and closes; a failed write is told and the form stays.
    void ok();
    // "...": a jpg picture for the background.
    void choosePicture();
};

}  // namespace tav
