#pragma once
// The documentation viewer `tav_leiras` ("Tavirka rendszer dokumentációja"):
// lists the documents stored in `ebdocok`, keeps a copy of the chosen one in
// the cache folder, fetched again when the change register says the stored
// documents changed after the copy was made, and opens it with the program
// associated with its type.
//
// A document lands under the file-name part of its stored name only: a name
// from the database never leads out of the cache folder.

#include "foundation/a_form.h"
#include "foundation/class_registry.h"

class QPushButton;
class QTableWidget;

namespace tav {

class tav_leiras : public a_form {
    Q_OBJECT
public:
    tav_leiras(const FormArguments &arguments, QWidget *parent = nullptr);

    QTableWidget *List1;  //!< "Leírás neve": one row per row of `doc`
    QPushButton *rendben;
    QPushButton *megse;

    // OK: the document of the list's current row, fetched when needed and opened.
    void ok();
    // The local copy of the document stored as `docneve`; '' when the name
    // has no file-name part.
    static QString localCopy(const QString &docneve);

protected:
    bool Load() override;
};

}  // namespace tav
