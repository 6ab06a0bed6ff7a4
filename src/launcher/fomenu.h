#pragma once
// The launcher's main menu `fomenu`: its one lasting window. Opening brings
// the local cache up to date, builds one button per module program of the
// `programs` table (enabled when the user has a `jog_prg` row for it), offers
// a newer stored launcher, and closes the login's connection. A click runs
// the module (module_launcher.h); the last button ends the program.

#include "foundation/a_form.h"
#include "foundation/class_registry.h"

#include <QList>
#include <QString>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace tav {

class a_btn;

class fomenu : public a_form {
    Q_OBJECT
public:
    fomenu(const FormArguments &arguments, QWidget *parent = nullptr);

    // The program row a button was built from.
    struct ProgramButton {
        qint64 prgid = 0;
        QString prgname;
        QString prgtitle;
        QPushButton *button = nullptr;
    };

    QLabel *felhasznalo;   //!< the user's name
    QLabel *munkaallomas;  //!< the workstation's name
    QFrame *programok;     //!< the group of program buttons
    QCheckBox *nevjegy;    //!< shows and hides the about box
    QFrame *about;         //!< the about box
    // The module buttons in the order of the rows; the exit button is not among them.
    const QList<ProgramButton> &programButtons() const { return buttons_; }
    QPushButton *exitButton() const { return exit_; }

    // The staleness test of a cache file against the form's own register.
    bool idonez(const QString &file) const;

protected:
    bool Load() override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void prepareCommonFolder();
    void refreshCache();
    void readPrograms();
    void buildButtons();
    QIcon buttonPicture(const ResultSet &programs) const;
    Value storedLauncherTime() const;
    void endProgram();

    QList<ProgramButton> buttons_;
    QPushButton *exit_ = nullptr;
    bool ending_ = false;
};

}  // namespace tav
