#pragma once
// The filter editor: the condition list `_sel` of its host form's data scope,
// edited row by row. Left the field chooser `field_choi` over `kivmezo` (the
// fields of the current level and those of no table; a double click or Enter
// takes the field as a condition) with the custom expression "Egyedi
// kifejezés"; right the read-only condition grid ("Mező", "Reláció",
// "Érték", "Kapcsolódás"), whose current row the editors below it show and
// change, and the buttons "Hozzáad" and "Töröl".
//
// Hosting it: the host form opens `_sel` (either layout) and `kivmezo` in its
// data scope and makes the panel, either over its query builder (the
// builder's page "Feltétel": the chooser follows links to the builder's
// levels) or on its own (one table: the panel keeps a builder of its own over
// the host's scope, and the host switches link following off). It places the
// panel anywhere inside itself and calls setAktStru() with its table (again
// whenever the table changes). After changing `_sel` from outside (a filter
// file read, a new list) it calls refresh(). felt_gen() gives the filter
// texts of the conditions; the panel signals conditionsChanged() after each
// change the user makes.

#include "foundation/base_controls.h"
#include "query/felt_gen.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tav {

class DataScope;
class QueryBuilder;
class ResultSet;
class a_comker;
class a_form;
class a_grid;
class a_textboxd;
class field_choi;
class szur;

// The value box of the current condition: refuses the focus when the
// condition needs no value, takes its mask on getting the focus, asks for an
// expression row's expression, completes a time on leaving; F12 or a double
// click looks the value up.
class szur_value : public a_textbox {
    Q_OBJECT
public:
    explicit szur_value(szur *panel);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void lostFocus() override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    std::optional<Value> readEntry(const Field &field) const override;

private:
    szur *panel_;
};

class szur : public QWidget {
    Q_OBJECT
public:
    // `host` owns the data scope with `_sel` and `kivmezo`; `parent` is where
    // the panel sits (the host itself or a page of it). With `builder` the
    // chooser shows and follows that builder's levels.
    szur(a_form &host, QueryBuilder &builder, QWidget *parent = nullptr);
    explicit szur(a_form &host, QWidget *parent = nullptr);
    ~szur() override;

    // The table whose fields the chooser offers: the current level.
    void setAktStru(const QString &table);
    const QString &akt_stru() const;

    // Shows `_sel`, its current condition and the chooser again.
    void refresh();

    // Takes the chooser's current field as a condition (a new row unless the
    // current row is empty) and gives the focus to its value editor.
    void felt_add();
    // The filter texts of the conditions (see felt_gen.h); the last result is
    // kept as felt(), felt_par(), felt_hu().
    const FilterTexts &felt_gen(const QString &struneve = {}, bool sqltype = false);
    const QString &felt() const { return texts_.felt; }
    const QList<Value> &felt_par() const { return texts_.felt_par; }
    const QString &felt_hu() const { return texts_.felt_hu; }

    // "Hozzáad", "Töröl", the custom expression's "...", and the lookup of
    // the current condition's value in its field's master table (F12).
    void addCondition();
    void deleteCondition();
    void addCustomExpression();
    void lookup();

    // The mask of the value box ('9' digit, 'X' any, '#' digit, blank or
    // sign, as the dictionary writes them; '' none) and its length limit, by
    // the condition's relation and its field's type, length and mask.
    struct ValueFormat {
        QString mask;
        int maxLength = 50;
    };
    static ValueFormat valueFormat(const QString &relation, const QString &type, int length, const QString &picturepar);

    // The controls.
    field_choi *chooser;
    a_grid *fieldGrid;          //!< the chooser's grid: "Mező neve", "Kapcsolat"
    QLabel *customLabel;        //!< the chooser's "Egyedi kifejezés"
    QLineEdit *customText;      //!< the chooser's expression box
    QPushButton *customButton;  //!< the chooser's "..."
    a_grid *conditionGrid;
    a_textboxd *fieldBox;       //!< "Mező"
    a_comker *relationBox;      //!< "Reláció"
    QLabel *valueLabel;         //!< "Érték", "Érték   (F12 -törzs)"
    szur_value *valueBox;
    QComboBox *valueList;       //!< in the value box's place for logical and coded fields
    a_comker *connectorBox;     //!< "Kapcsolódás"
    QPushButton *addButton;     //!< "Hozzáad"
    QPushButton *deleteButton;  //!< "Töröl"

    // The relation list's seventeen items.
    static QStringList relationItems();

signals:
    void conditionsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class szur_value;
    struct FieldRow {
        int recno = 0;  // 0: the field list has no such field
        QString type, ertekmezo, picturepar, torzskapcs, torzsid, strunev;
        int length = 0;
    };

    ResultSet &sel() const;
    ResultSet &kivmezo() const;
    FieldRow fieldOfCondition() const;
    bool holdsField() const;
    QString conditionType() const;
    bool valueAllowed() const;
    void valueFocused();
    void valueLeft();
    // Shows the value list for logical (and, with `codedAsList`, coded)
    // fields, else the value box; a blank value takes the list's first item.
    void chooseValueEditor(bool codedAsList);
    void listPicked();
    void conditionClicked(int column);
    void changed();
    void showEditors();
    void askExpression();

    szur(a_form &host, std::unique_ptr<QueryBuilder> own, QueryBuilder *shared, QWidget *parent);

    a_form &host_;
    // Held apart from the host: the value box still writes its value when it
    // loses the focus while the host window is being destroyed.
    std::shared_ptr<DataScope> scope_;
    std::unique_ptr<QueryBuilder> ownBuilder_;  // a host without a builder: one table
    QueryBuilder &builder_;
    FilterTexts texts_;
    bool listIsLogical_ = false;
};

}  // namespace tav
