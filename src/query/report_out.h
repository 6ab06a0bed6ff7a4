#pragma once
// "Riport nyomtatása": one report template to the printer (copies, a page
// range), the preview or a PDF file beside the template, in its opener's data
// scope. Created with (template name without `.frx`, destination 1 printer /
// 2 preview / 3 PDF = 2, PDF allowed = true); a template neither in the
// current folder nor fetched from the server refuses the creation.

#include "foundation/a_form.h"
#include "foundation/class_registry.h"

class QAbstractButton;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace tav {

class report_out : public a_form {
    Q_OBJECT
public:
    report_out(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope);

    QString report_file;  //!< the template's name as passed

    // The PDF of the template at `templatePath`, written beside it as
    // `<template>.pdf` and opened with its program.
    bool pdf(const QString &templatePath);
    // The document `<file box>.doc` of the template, as the output dialog's
    // kind 5 writes it (no control of this dialog calls it).
    bool word(const QString &templatePath);

    QRadioButton *nyomtatora = nullptr;  //!< "Nyomtatóra"
    QRadioButton *szemle = nullptr;      //!< "Képernyős szemle"
    QRadioButton *pdfFile = nullptr;     //!< "PDF File"
    QRadioButton *teljes = nullptr;      //!< "Teljes riport"
    QRadioButton *oldalak = nullptr;     //!< "Oldalak"
    QSpinBox *tol = nullptr;
    QSpinBox *ig = nullptr;
    QSpinBox *peldany = nullptr;         //!< "Példányszám"
    QLineEdit *nyomtato = nullptr;       //!< "Nyomtató választás"
    QLineEdit *fileBox = nullptr;
    QAbstractButton *rendben = nullptr;
    QAbstractButton *megse = nullptr;

protected:
    bool Load() override;

private:
    void enablePages();
    void confirm();
    // `<report_file>.frx` here, else in the program folder, else chosen; '' when cancelled.
    QString resolveTemplate();
};

}  // namespace tav
