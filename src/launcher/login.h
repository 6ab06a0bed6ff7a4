#pragma once
// The login form `login`: connects to the database, identifies the user in
// `users`, checks the password against the stored verifier, reads the
// user's rights for the running program from `jog_prg`, refuses banned
// users, greets on a birthday or name day, stamps the time of entry and
// leaves the user in the public variables (`useridm` 0: nobody logged in).
//
// Opening arguments, in order (missing ones take the default): caption
// suffix, user name or comma-separated list of names, proposed password,
// data-source name ("SQL2008"), auto-confirm flag, trusted-connection text,
// SQL login name, SQL login password.

#include "foundation/a_form.h"
#include "foundation/class_registry.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tav {

class login : public a_form {
    Q_OBJECT
public:
    login(const FormArguments &arguments, QWidget *parent = nullptr);

    int proba = 3;  //!< wrong passwords still answered with a message

    QComboBox *felhasznalo;  //!< user name, with the names of the argument as its list
    QLineEdit *jelszo;       //!< password
    QLineEdit *kapcsolat;    //!< data-source name
    QPushButton *rendben;    //!< OK
    QPushButton *megse;      //!< Cancel
    QPushButton *panelGomb;  //!< shows and hides the SQL-login panel
    QWidget *panel;          //!< the SQL-login panel
    QCheckBox *megbizhato;   //!< trusted connection
    QLineEdit *sqlFelhasznalo;
    QLineEdit *sqlJelszo;
    QLineEdit *szerver;      //!< shown only; takes no part in the connection

    // OK: one try of the name and password in the boxes.
    void ok();
    // Cancel: closes the form with nobody logged in.
    void cancel();
    void togglePanel();

protected:
    bool Load() override;
    void Init() override;
    void Resize() override;
    void closeEvent(QCloseEvent *event) override;
    // Centred on its screen each time it is shown.
    void showEvent(QShowEvent *event) override;

private:
    enum class Password { Right, Wrong };
    Password checkPassword(qint64 userid, const QString &stream, const QString &typed);
    QByteArray readRights(qint64 userid, qint64 prgid);
    void greet();
    void stampEntry();
    void wrongPassword();
    void finish();

    bool autoConfirm_ = false;
    bool closing_ = false;
};

}  // namespace tav
