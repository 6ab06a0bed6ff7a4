#pragma once
// The file chooser panel: the local files that the host's masks find, in a
// list grid over `filek` of the host's data scope, chosen all at once, none,
// inverted, by a name mask or one by one with the check box, and an
// incremental search by name. The query builder places it on its page
// "Tartalom" in multi-file mode; its collection reads the chosen files.
//
// Created by name ("file_val") with (the host's masks `tfile`, multi-file
// mode = true) in the host's data scope, as a child of the host's page.

#include "foundation/a_form.h"
#include "foundation/class_registry.h"

class QAbstractButton;
class QLineEdit;

namespace tav {

class a_kgrid;

class file_val : public a_form {
    Q_OBJECT
public:
    file_val(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope);

    //! Fills `filek` from the masks (the first one under `datapath`).
    void feltolt();
    //! Counts the chosen files into "Kijelölt:", keeping the current row.
    void frissit();

    a_kgrid *lista = nullptr;
    QAbstractButton *mindegyik = nullptr;  //!< "Mindegyik"
    QAbstractButton *egyikSem = nullptr;   //!< "Egyik sem"
    QAbstractButton *forditva = nullptr;   //!< "Fordítva"
    QAbstractButton *maszkGomb = nullptr;  //!< "Maszk"
    QLineEdit *maszk = nullptr;
    QLineEdit *keres = nullptr;            //!< "Keresendő:"
    QLineEdit *tetelszam = nullptr;        //!< "Tételszám:"
    QLineEdit *kijelolt = nullptr;         //!< "Kijelölt:"

protected:
    bool Load() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void search();
    void toggleChoice(int recno);
    void moveTo(int recno);

    QString tfile_;
    bool tobbfile_ = true;
};

// Registers the panel by class name ("file_val").
void registerFileChooser();

}  // namespace tav
