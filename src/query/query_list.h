#pragma once
// The chosen list and the sort list of the query builder: fields by caption,
// each item carrying its `kivmezo` record number. Several items can be
// selected; dragging them past the threshold moves them within the list, or
// hands them to the control they are let go over (the field grid).

#include "foundation/base_controls.h"
#include "query/field_drag.h"

#include <QList>

namespace tav {

class ResultSet;

class query_list : public a_listbox, public field_drop_target {
    Q_OBJECT
public:
    explicit query_list(QWidget *parent = nullptr);

    //! Pixels the pointer must move with the button down before a drag starts.
    int dragthreshold = 8;
    //! Where the left button last went down.
    int mousex = 0;
    int mousey = 0;

    // One item per record number of `kivmezo`, captioned by its `fejlec`.
    void setFields(const QList<int> &recnos, ResultSet &kivmezo);
    QList<int> recnos() const;
    // The selected items' record numbers, top to bottom.
    QList<int> selectedRecnos() const;
    // The item's rectangle of the field `recno` (empty when it is not listed).
    QRect itemRect(int recno) const;

    void fieldsDropped(QWidget *source, const QPoint &local) override;

signals:
    // The user moved items within the list; recnos() holds the new order.
    void orderChanged();
    // A field of another control was let go over the list.
    void fieldDropped();
    void rightClicked(int recno);
    void doubleClicked(int recno);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void moveSelectedBefore(int row);

    drag_tracker drag_;
    QListWidgetItem *pressedItem_ = nullptr;
    bool selectOnRelease_ = false;
};

}  // namespace tav
