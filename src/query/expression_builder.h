#pragma once
// The builder of a logical expression ("Logikai kifejezés"): a text box with
// the fields of the field list and the language's common functions to insert
// with a double click. "Rendben" takes the text only when it is a logical
// expression over those fields; otherwise it says so and the dialog stays.

#include <QDialog>
#include <QString>

class QLineEdit;
class QListWidget;

namespace tav {

class ResultSet;

// Whether `text` is a logical expression over the fields of `kivmezo` (every
// row, whatever its view shows): it compiles against the registry of
// user-typed expressions and gives a logical on a blank row of those fields,
// each table's fields also reachable as `_TABLE.field`. `reason` gets why not.
bool isLogicalExpression(const QString &text, const ResultSet &kivmezo, QString *reason = nullptr);

// The refusal of an expression that is not logical.
QString notLogicalMessage();

class expression_builder : public QDialog {
    Q_OBJECT
public:
    expression_builder(const QString &title, const ResultSet &kivmezo, const QString &text, QWidget *parent = nullptr);

    // Runs the dialog modal: the expression confirmed, '' when the user gave up.
    static QString ask(const QString &title, const ResultSet &kivmezo, const QString &text, QWidget *parent = nullptr);

    QLineEdit *expressionBox;
    QListWidget *fieldList;
    QListWidget *functionList;

    QString expression() const;

protected:
    void accept() override;

private:
    void insert(const QString &text);

    const ResultSet &kivmezo_;
};

}  // namespace tav
