/*
 * Lets the user rearrange the rows of the cursor cc in a list and stores the resulting positions.
 * Init fills the list in the cursor's visible order and ties each item to its record number;
 * dragging and moveCurrent then change the list alone. The cursor is written when okButton is
 * clicked, by writeOrder, which must run before release().
 */
#include "entry/sorrend.h"

#include "foundation/base_controls.h"
#include "foundation/record_lock.h"
#include "platform/rows/data_scope.h"

#include <QKeyEvent>
#include <QListWidget>

namespace tav {

sorrend::sorrend(std::shared_ptr<DataScope> callerScope, QWidget *parent)
    : a_form(parent, std::move(callerScope)),
      lstSelected(new QListWidget(this)),
      okButton(new a_btn_ok(this)),
      cancelButton(new a_btn_cancel(this))
{
    setObjectName(QStringLiteral("sorrend"));
    setWindowTitle(QStringLiteral("Mező sorrend"));
    resize(260, 330);
    lstSelected->setObjectName(QStringLiteral("lstSelected"));
    lstSelected->setGeometry(10, 10, 240, 270);
    lstSelected->setDragDropMode(QAbstractItemView::InternalMove);
    lstSelected->setDefaultDropAction(Qt::MoveAction);
    lstSelected->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstSelected->installEventFilter(this);
    okButton->setGeometry(30, 290, 90, 28);
    cancelButton->setGeometry(140, 290, 90, 28);
    connect(okButton, &QPushButton::clicked, this, [this] {
        writeOrder();
        release();
    });
}

void sorrend::Init()
{
    a_form::Init();
    const std::shared_ptr<ResultSet> cc = dataScope().set(QStringLiteral("cc"));
    if (!cc)
        return;
    // Each item carries its row, so columns with equal captions stay apart.
    const int caption = cc->fieldIndex(QStringLiteral("lekfej"));
    // Record numbers start at 1 and the store's rows at 0, hence recno - 1.
    for (int recno : cc->visibleRecnos()) {
        auto *item = new QListWidgetItem(cc->store()->value(recno - 1, caption).text().trimmed(), lstSelected);
        item->setData(Qt::UserRole, recno);
    }
}

bool sorrend::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lstSelected && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl has to be the sole modifier; with Shift added the key goes on to the base filter.
        if (key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            moveCurrent(key->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
    }
    return a_form::eventFilter(watched, event);
}

void sorrend::moveCurrent(int step)
{
    const int from = lstSelected->currentRow();
    const int to = from + step;
    if (from < 0 || to < 0 || to >= lstSelected->count())
        return;
    // takeItem shortens the list by one, so `to` may equal the new count: moving row 3 of 5 down
    // inserts at 4 in a list of 4, which appends.
    QListWidgetItem *item = lstSelected->takeItem(from);
    lstSelected->insertItem(to, item);
    lstSelected->setCurrentItem(item);
}

void sorrend::writeOrder()
{
    DataScope &scope = dataScope();
    const std::shared_ptr<ResultSet> cc = scope.set(QStringLiteral("cc"));
    if (!cc)
        return;
    // Made before the select, while the caller's area is still the current one.
    const CurrentAreaGuard keep(scope);
    scope.select(QStringLiteral("cc"));
    for (int i = 0; i < lstSelected->count(); ++i) {
        // Rows are reached by record number, since the value being replaced is the one that orders
        // the cursor. A row that can't be reached or locked keeps its old position, and the rows
        // after it still get their own list position.
        if (!cc->go(lstSelected->item(i)->data(Qt::UserRole).toInt()) || !rlc(scope))
            continue;
        cc->replace(QStringLiteral("sorrend"), Value::integer(i + 1));
        cc->unlockRecord();
    }
}

}  // namespace tav
