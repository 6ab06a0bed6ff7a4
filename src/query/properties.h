#pragma once
// "Tulajdonságok beállítása": font, size, styles, width, spacing, alignment
// and mask of a report column (a `kivmezo` row) or of the title, date or
// heading line (a `def_rep` row), in the current row of the result set its
// opener selected. Mode 2 is a text list: the font width replaces font and size.

#include "foundation/class_registry.h"
#include "query/layout_dialog.h"

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace tav {

class properties : public layout_dialog {
    Q_OBJECT
public:
    // arguments: the element's name as shown, the mode (2: text list).
    properties(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope);

    // Writes font name, size, the four styles and the font width into the
    // current row; with `all` also width, alignment and spacing.
    void save(bool all);
    // Sets a display property of the sample box: FontName, FontSize,
    // FontBold, FontItalic, FontUnderline, FontStrikethru, Alignment,
    // ForeColor, BackColor, Width, Left.
    void changepropvalue(const QString &property, const QVariant &value);

    // The controls, named as the user sees them.
    QLineEdit *nev = nullptr;       //!< "Az oszlop neve"
    QLineEdit *fejlec = nullptr;    //!< "Az oszlop fejléce", kivmezo.lekfej
    QLabel *minta = nullptr;        //!< the sample
    QComboBox *betu = nullptr;      //!< "Betű típusa"
    QComboBox *meret = nullptr;     //!< the size list
    QAbstractButton *stilus[4] = {};  //!< bold, italic, underline, strike-through
    QButtonGroup *orientacio = nullptr;  //!< 1 left, 2 right, 3 centre
    QButtonGroup *betuszelesseg = nullptr;  //!< 1 wide, 2 condensed, 3 normal
    QSpinBox *szelesseg = nullptr;  //!< "Mező szélessége", width / 100
    QSpinBox *szokoz = nullptr;     //!< spacing, interval / 100
    QLineEdit *elozo = nullptr;     //!< "Előző mező"
    QLineEdit *maszk = nullptr;     //!< "Maszk", kivmezo.picturepar
    QAbstractButton *specialis = nullptr;
    QAbstractButton *kalkulacio = nullptr;
    QAbstractButton *rendben = nullptr;
    QAbstractButton *megse = nullptr;

private:
    void buildControls(bool textList);
    void loadRow();
    void confirm();
    void showSample();

    bool fieldList_ = false;
};

}  // namespace tav
