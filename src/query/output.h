#pragma once
// "Kimenet vezérlő", the output dialog: a report template to the preview, a
// printer or a plain-text file, the rows of `q1` as a delimited text list,
// the selected result set in a browse window, the report as a document, a
// PDF, an HTML page or a TIFF image, each opened afterwards with the program
// associated with it. It works on its opener's result sets (`q1`, `kivmezo`,
// `_lek`, the selected set), so it is created with the opener's data scope.
//
// Created with (report name, kind 1-8 = 3, destination 1-3 = 1, autostart =
// false). A name whose template is neither in the current folder, nor in
// `riport/`, nor fetched from the server refuses the creation.

#include "foundation/a_form.h"
#include "foundation/class_registry.h"
#include "platform/report/report_runner.h"

#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace tav {

class output : public a_form {
    Q_OBJECT
public:
    output(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope);

    QString report_file;   //!< the template's name as given, trimmed and upper-cased
    QString printer_name;  //!< the printer to print on
    bool autostart_volt = false;

    // The screen, in the order of the Part's description.
    QButtonGroup *fajta = nullptr;     //!< kind, ids 1-8
    QButtonGroup *hova = nullptr;      //!< destination, ids 1-3
    QSpinBox *peldany = nullptr;       //!< "Példányszám:"
    QRadioButton *teljes = nullptr;    //!< "Teljes riport"
    QRadioButton *oldalak = nullptr;   //!< "Oldalak"
    QSpinBox *oldaltol = nullptr;
    QSpinBox *oldalig = nullptr;
    QLabel *nyomtatoFelirat = nullptr;
    QComboBox *portLista = nullptr;         //!< "LPT1"-"LPT3", shown for kind 2; no output reads it
    QLineEdit *nyomtato = nullptr;
    QAbstractButton *nyomtatoValaszto = nullptr;  //!< the printer chooser
    QLineEdit *fajlnev = nullptr;      //!< the file box
    QAbstractButton *mappa = nullptr;  //!< "..." folder chooser
    QCheckBox *zaras = nullptr;        //!< "Ablak zárása a művelet után"
    QAbstractButton *rendben = nullptr;
    QAbstractButton *megse = nullptr;

    //! The destination captions for `kind` (the three before any choice for 0).
    static QStringList destinationCaptions(int kind);
    //! The file of kind 1 "Állományba": `.txt` added, or put in place of `.frx`.
    static QString textReportPath(const QString &fileBox);
    //! Makes `name` the program's current printer; false, after telling so,
    //! when the system has no printer of that name.
    static bool setprinter(const QString &name);

protected:
    bool Load() override;
    void Init() override;

private:
    void chooseKind(int kind);
    void updateEnabling();
    //! Rendben: runs the chosen output; closes after it when asked.
    void runOutput();
    //! The template's path (without `.frx`), the file chooser when none is found.
    std::optional<QString> resolveTemplate();
    bool jelentes(const QString &templatePath);
    bool txt();
    bool szemle();
    bool excel2();
    bool excelNelkul();
    bool word(const QString &templatePath);
    bool toFile(const QString &templatePath, const QString &key, const QString &path, const QString &waitText);
    void choosePrinter();

    FormArguments arguments_;
    int kind_ = 3;
    int destination_ = 1;
    bool kindChosen_ = false;
};

// Registers the dialog by class name ("output", also "umb9.output").
void registerOutputDialog();

}  // namespace tav
