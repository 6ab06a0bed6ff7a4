/*
 * Keeps a list of fields whose items hold record numbers, and turns mouse input into selection,
 * reordering or a hand-over to another control. A left press is remembered, moves feed the drag
 * tracker, and the release decides between a drop and a plain click. A drop is sent to whatever
 * target lies under the pointer, which may be this same list; it then reorders its own items,
 * while a drop from elsewhere is only signalled.
 */
#include "query/query_list.h"

#include "platform/rows/result_set.h"
#include "query/row_access.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

namespace tav {

query_list::query_list(QWidget *parent) : a_listbox(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void query_list::setFields(const QList<int> &recnos, ResultSet &kivmezo)
{
    // Reading the captions moves the table's record pointer, so the caller's position is kept here
    // and put back at the end.
    const int keep = kivmezo.recno();
    clear();
    for (int recno : recnos) {
        kivmezo.go(recno);
        auto *item = new QListWidgetItem(rows::text(kivmezo, "fejlec"), this);
        item->setData(Qt::UserRole, recno);
    }
    kivmezo.go(keep);
}

QList<int> query_list::recnos() const
{
    QList<int> out;
    for (int row = 0; row < count(); ++row)
        out << item(row)->data(Qt::UserRole).toInt();
    return out;
}

QList<int> query_list::selectedRecnos() const
{
    QList<int> out;
    for (int row = 0; row < count(); ++row)
        if (item(row)->isSelected())
            out << item(row)->data(Qt::UserRole).toInt();
    return out;
}

QRect query_list::itemRect(int recno) const
{
    for (int row = 0; row < count(); ++row)
        if (item(row)->data(Qt::UserRole).toInt() == recno)
            return visualItemRect(item(row));
    return {};
}

void query_list::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    QListWidgetItem *under = itemAt(at);
    // A right press is consumed here, so it reports the item without changing the selection.
    if (event->button() == Qt::RightButton) {
        if (under)
            emit rightClicked(under->data(Qt::UserRole).toInt());
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        mousex = at.x();
        mousey = at.y();
        pressedItem_ = under;
        if (under)
            drag_.press(at);
        // A press on a selected item keeps the selection, so that all of it can be dragged.
        selectOnRelease_ = under && under->isSelected() && event->modifiers() == Qt::NoModifier;
        // The base class would reduce the selection to this item at once, so it does not see the
        // press; the release catches up if no drag followed.
        if (selectOnRelease_)
            return;
    }
    a_listbox::mousePressEvent(event);
}

void query_list::mouseMoveEvent(QMouseEvent *event)
{
    // Moves are withheld from the base class while an item is held, because extended selection
    // would otherwise select along the pointer's path.
    if (pressedItem_ && (event->buttons() & Qt::LeftButton)) {
        drag_.move(event->position().toPoint(), dragthreshold);
        return;
    }
    a_listbox::mouseMoveEvent(event);
}

void query_list::mouseReleaseEvent(QMouseEvent *event)
{
    QListWidgetItem *pressed = pressedItem_;
    pressedItem_ = nullptr;
    if (drag_.release()) {
        selectOnRelease_ = false;
        QPoint local;
        if (field_drop_target *target = dropTargetAt(this, event->globalPosition().toPoint(), &local))
            target->fieldsDropped(this, local);
        return;
    }
    // With three items selected, a plain click on one leaves only that one selected, but only now
    // that it is known not to be a drag.
    if (selectOnRelease_ && pressed) {
        selectOnRelease_ = false;
        clearSelection();
        setCurrentItem(pressed);
        pressed->setSelected(true);
    }
    a_listbox::mouseReleaseEvent(event);
}

void query_list::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (QListWidgetItem *under = itemAt(event->position().toPoint()); under && event->button() == Qt::LeftButton) {
        emit doubleClicked(under->data(Qt::UserRole).toInt());
        return;
    }
    a_listbox::mouseDoubleClickEvent(event);
}

void query_list::keyPressEvent(QKeyEvent *event)
{
    if (event->text() == QLatin1String("?")) {
        selectAll();
        return;
    }
    a_listbox::keyPressEvent(event);
}

void query_list::fieldsDropped(QWidget *source, const QPoint &local)
{
    if (source != this) {
        emit fieldDropped();
        return;
    }
    QListWidgetItem *under = itemAt(local);
    moveSelectedBefore(under ? row(under) : count());
    emit orderChanged();
}

// Moves the selection as one block, keeping its inner order. With A B C D E, B and D selected and
// target 4, the unselected A and C lie above, so `before` is 2 and the result is A C B D E.
void query_list::moveSelectedBefore(int target)
{
    QList<QListWidgetItem *> moving;
    int before = 0;  // unselected items above the target
    for (int r = 0; r < count(); ++r) {
        if (item(r)->isSelected())
            moving << item(r);
        else if (r < target)
            ++before;
    }
    if (moving.isEmpty())
        return;
    // Each removal shifts the rows below, so the row is looked up anew. takeItem hands over
    // ownership, and the insertion below gives it back.
    for (QListWidgetItem *it : moving)
        takeItem(row(it));
    for (int i = 0; i < moving.size(); ++i)
        insertItem(before + i, moving.at(i));
    // Taking an item out drops its selection, so it is set again.
    for (QListWidgetItem *it : moving)
        it->setSelected(true);
    // NoUpdate moves only the current item; the default would reduce the selection to the first
    // one.
    setCurrentItem(moving.first(), QItemSelectionModel::NoUpdate);
}

}  // namespace tav
