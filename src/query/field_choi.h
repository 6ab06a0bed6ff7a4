#pragma once
// The field chooser panel: the fields of the current level of a query with a
// link button per field, the level list with "Előző tábla", and the computed
// field box with its "..." button. It keeps no data of its own: it shows and
// drives the builder's `kivmezo`, `_lek1` and level list. The host (the query
// builder, the filter editor) decides what a chosen or a dropped field does.

#include "foundation/a_grid.h"
#include "query/field_drag.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace tav {

class QueryBuilder;
class a_textbox;
class omenushortcut;

// The picture of a field's link button.
enum class LinkPicture {
    None,    //!< no master table: a plain button that does nothing
    Plain,   //!< a master table, but the current level's own
    Follow,  //!< a link not followed yet
    Left,    //!< followed, left join
    Inner,   //!< followed, inner join
    Right,   //!< followed, right join
};

// The grid of the field chooser: the caption column and the "Kapcsolat"
// buttons. Fields are dragged out of it and dropped onto it.
class field_grid : public a_grid, public field_drop_target {
    Q_OBJECT
public:
    explicit field_grid(QWidget *parent = nullptr);
    // The model row of `recno`'s button cell: where a click lands on it.
    QRect linkCell(int recno) const;
    QRect captionCell(int recno) const;
    void fieldsDropped(QWidget *source, const QPoint &local) override;

signals:
    void linkClicked(int recno);
    void linkMenuRequested(int recno);
    void captionClicked(int recno);
    void captionMenuRequested(int recno);
    void chooseRequested();
    void dropped();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int recnoAt(const QPoint &position) const;
    drag_tracker drag_;
};

class field_choi : public QWidget {
    Q_OBJECT
public:
    explicit field_choi(QueryBuilder &builder, QWidget *parent = nullptr);

    // The follow buttons are off in the data-entry form's filter dialog.
    void setFollowEnabled(bool enabled);
    bool followEnabled() const { return followEnabled_; }
    LinkPicture linkPicture(int recno) const;
    // Shows the builder's field list, level list and "Előző tábla" as they are now.
    void refresh();
    // The filter editor's use of the lower section: captioned "Egyedi
    // kifejezés", 50 characters, and "..." asks the host to add the text.
    void useForCustomExpression();

    QComboBox *valasztek = nullptr;      //!< "Választék", the level list
    QPushButton *elozo = nullptr;        //!< "Előző tábla"
    field_grid *grid = nullptr;          //!< "Mező neve" and "Kapcsolat"
    QLabel *kepzettCimke = nullptr;      //!< "Képzett mező", or "Egyedi kifejezés"
    a_textbox *kepzett = nullptr;        //!< the computed field's expression, or the custom expression
    QPushButton *pont = nullptr;         //!< "..."
    omenushortcut *menu = nullptr;       //!< the join-type popup

signals:
    // A double click or Enter on a field: the host's add command.
    void chooseRequested();
    // A field of another control dropped onto the grid: the host's remove command.
    void dropRequested();
    // The level or the rows shown changed.
    void levelChanged();
    // "..." in the filter editor: the host adds the text as a custom expression.
    void customExpressionRequested();

private:
    void followLink(int recno);
    void chooseJoinType(int recno);
    void showExpression(int recno);
    void showComment(int recno);
    void computedField();

    QueryBuilder &builder_;
    bool followEnabled_ = true;
    bool customExpression_ = false;
};

}  // namespace tav
