#pragma once
// The prompt of the conditions saved without a value ("Szűrő feltételek"):
// one row (`last_fcont`) per row of `_sel_ures` in the query builder's data
// scope, in a scrolling list so that every empty condition is asked. On
// "Rendben" the values go into `ertek` of the `_sel` rows `recx` and
// `rec_ker` becomes 1; "Mégse" or closing leaves `_sel` alone with `rec_ker` 0.
// F12 in a row's value box, or its "..." button, looks the value up in the
// field's master table.

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tav {

class DataScope;

class last_fcont : public QWidget {
    Q_OBJECT
public:
    last_fcont(const QString &caption, const QString &relation, QWidget *parent = nullptr);

    QString field_name;
    QString strunev;
    QString type;   // the field's type letter
    QString rel;    // the condition's relation
    QString torzskapcs, torzsid;  // the field's master table and its key ('' none)
    int recx = 0;   // the condition's row in `_sel`
    QLineEdit *value() const { return value_; }
    QPushButton *lookupButton() const { return lookup_; }
    // Shows "..." only for a field with a master table.
    void setMaster(const QString &table, const QString &key);

signals:
    void lookupRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *value_;
    QPushButton *lookup_;
};

class last_filt : public QDialog {
    Q_OBJECT
public:
    last_filt(DataScope &scope, const QString &par_list, QWidget *parent = nullptr);

    const QList<last_fcont *> &promptRows() const { return rows_; }

    // The relation as the row's label shows it.
    static QString relationLabel(const QString &code);
    // The start value of a row by the field's type (`today` for dates).
    static QString startValue(const QString &type);

private:
    void accept() override;
    void reject() override;
    void lookup(last_fcont *row);

    DataScope &scope_;
    QList<last_fcont *> rows_;
};

}  // namespace tav
