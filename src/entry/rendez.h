#pragma once
// "Rendezettség": the order of the current result set of the caller's data
// scope, by one of its index tags ascending or descending, or entry order.

#include "foundation/a_form.h"

class QListWidget;
class QRadioButton;

namespace tav {

class a_btn;
class ResultSet;

class rendez : public a_form {
    Q_OBJECT
public:
    explicit rendez(const std::shared_ptr<DataScope> &callerScope);

    QListWidget *List1;         //!< one choice per tag in tag order, then "Rögzítési sor"
    QRadioButton *Ascending;    //!< "Emelkedő", chosen at opening
    QRadioButton *Descending;   //!< "Csökkenő"
    a_btn *Command1;            //!< "Rendben"
    a_btn *Command2;            //!< "Mégse"

    // Choice `_kod` (1-based) with the key `nkeycode`: Enter applies it and
    // closes, Esc closes without a change, other keys do nothing.
    void valaszt(int _kod, int nkeycode);

    // Shows the dialog over the current set of `scope` and returns when it has closed.
    static void run(const std::shared_ptr<DataScope> &scope);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply(int choice);
    ResultSet *set_;
};

}  // namespace tav
