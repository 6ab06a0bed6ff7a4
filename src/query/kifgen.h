#pragma once
// The computed-field dialog "Mező generálás" on the current row of the query
// builder's `kivmezo` (a computed field): caption, column heading,
// expression and type. The helper list offers the fields the expression may
// use; "Rendben" takes the expression only when it compiles and names no
// other fields, and writes the row.

#include "foundation/a_form.h"
#include "foundation/class_registry.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;

namespace tav {

class a_btn_cancel;
class a_btn_ok;

class kifgen : public a_form {
    Q_OBJECT
public:
    kifgen(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope);

    QLineEdit *captionBox;     //!< "Mező fejléce:"
    QLineEdit *headingBox;     //!< "Lekérdezés fejléce:"
    QLineEdit *expressionBox;  //!< "Mező kifejezés:"
    QLineEdit *tableBox;       //!< "Struktúra:", read-only
    QComboBox *typeList;       //!< "Mező típusa:"
    QCheckBox *severalTables;  //!< "Több állományból"
    QListWidget *helperList;   //!< "Segéd mezők:"
    a_btn_ok *okButton;
    a_btn_cancel *cancelButton;

    // The type list's items.
    static QStringList typeItems();

    void rendben();

protected:
    void Init() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Helper {
        QString field, table;
        bool computed = false;
    };
    void fillHelpers();
    void severalToggled();
    void appendSelected();
    // Whether the expression uses only the helper list's fields; the reason when not.
    bool usesOfferedFields(const QString &expression, QString *reason) const;

    QString table_;  // the row's table, remembered
    QList<Helper> helpers_;
};

}  // namespace tav
