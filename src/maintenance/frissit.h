#pragma once
// The system update form `frissit` ("Tavirka rendszer frissítése"): the
// administrator picks an update package, it is unpacked into frissit/ under
// the working folder, and the ticked steps bring the database to its level.
// After a run without a structure failure the program quits, so that every
// workstation starts again on the new level.

#include "foundation/a_form.h"
#include "foundation/class_registry.h"

#include <functional>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace tav {

// The package's name, upper-cased, ends in "TASQL_FRISS.ZIP".
bool isUpdatePackage(const QString &path);

// The folders of frissit/ whose files a run leaves behind.
QStringList updateWorkFolders();

class frissit : public a_form {
    Q_OBJECT
public:
    frissit(const FormArguments &arguments, QWidget *parent = nullptr);

    QCheckBox *struktura;     //!< "Stuktura"
    QCheckBox *exeFile;       //!< "EXE file"
    QCheckBox *triggerek;     //!< "Trigger,stored .."
    QCheckBox *defTablak;     //!< "Def. táblák"
    QCheckBox *dokumentacio;  //!< "Dokumentáció"
    QCheckBox *lepesenkent;   //!< "Lépésenként üzenet"
    QRadioButton *fajlbol;    //!< "Fileból"
    QRadioButton *ftprol;     //!< "Ftp-ről": the package always comes from a file
    QPlainTextEdit *hibak;    //!< failed tables and statements
    QPushButton *rendben;
    QPushButton *megse;

    // "Rendben": runs the update.
    void ok();
    // What "Kész! Kilépek" does; by default ends the program's event loop.
    void setQuitAction(std::function<void()> quit) { quit_ = std::move(quit); }

protected:
    bool Load() override;

private:
    // Steps 5 to 12 once the package is chosen; the connection is open.
    void runPackage(const QString &package);
    void cleanUp(const QString &package);

    std::function<void()> quit_;
};

}  // namespace tav
