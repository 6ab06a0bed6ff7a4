#pragma once
// "Lista nyomtatása": a text list (`.lst`, see list_file.h) to a printer port
// unchanged, whole or a range of pages, in copies, or on the screen. The ports
// LPT1 to LPT3 name their targets in tav3.ini of the working folder, section
// `Defaults`, keys `LPT1`..`LPT3`: a device or file the bytes are written to
// (`/dev/usb/lp0`), or `lp:<queue>` for a printer queue that takes raw data.

#include "foundation/a_form.h"
#include "foundation/class_registry.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace tav {

class lista_out : public a_form {
    Q_OBJECT
public:
    // arguments: the list file's name ('' asks for one), the destination (1
    // printer, 2 screen; taken only with a name).
    lista_out(const FormArguments &arguments, QWidget *parent);

    QString report_file;

    // Sends `file` to the chosen port once per copy.
    bool nyomtat(const QString &file);
    // Shows `file` on the screen (see list_file::viewText).
    void view(const QString &file);

    QLineEdit *fileBox = nullptr;
    QRadioButton *nyomtatora = nullptr;      //!< "Nyomtatóra"
    QRadioButton *szemle = nullptr;          //!< "Képernyős szemle"
    QRadioButton *teljes = nullptr;          //!< "Teljes riport"
    QRadioButton *oldalak = nullptr;         //!< "Oldalak"
    QLineEdit *tol = nullptr;                //!< from page
    QLineEdit *ig = nullptr;                 //!< to page
    QCheckBox *elnyomas = nullptr;           //!< "Printervezérlők elnyomása"
    QSpinBox *peldany = nullptr;             //!< "Példányszám:"
    QComboBox *port = nullptr;               //!< "Nyomtatóport:"
    QAbstractButton *rendben = nullptr;
    QAbstractButton *megse = nullptr;

protected:
    bool Load() override;

private:
    void enablePages();
    void confirm();
    // The list file: as named, else in the program folder, else chosen; '' when cancelled.
    QString resolveFile();

    int destination_ = 2;
};

}  // namespace tav
