/*
 * Shows the fields of the query builder's current table, lets the user follow links to other
 * tables or set how they are joined, and edits computed fields. field_grid turns mouse and
 * keyboard events into signals, most of them with a record number, and field_choi answers them by
 * calling the QueryBuilder, which holds the field list, the levels and the current table. After a
 * change of level or computed field, refresh() reloads the grid and the table list from the
 * builder, and levelChanged goes out last. Record numbers start at 1, and 0 stands for no record.
 */
#include "query/field_choi.h"

#include "foundation/base_controls.h"
#include "foundation/class_registry.h"
#include "foundation/form_windows.h"
#include "foundation/utility.h"
#include "platform/rows/data_scope.h"
#include "platform/rows/result_set_model.h"
#include "platform/ui/ui_host.h"
#include "query/query_builder.h"
#include "query/row_access.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <algorithm>
#include <functional>

namespace tav {

namespace {

const QString kKivmezo = QStringLiteral("kivmezo");
// These two numbers must follow the order of the columns that refresh() gives to setColumns(),
// since clicks, cell rectangles and the button delegate go by them.
constexpr int kCaptionColumn = 0;
constexpr int kLinkColumn = 1;

// Our own small pictures: a dot to follow a link, and the join types as the
// media symbols of the original pictures (forward, pause, rewind).
QIcon linkIcon(LinkPicture picture)
{
    QPixmap pixmap(16, 16);
    // A new pixmap holds undefined pixels, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(20, 70, 150);
    QPainterPath path;
    switch (picture) {
    case LinkPicture::Follow:
        p.setBrush(QColor(200, 40, 40));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(4, 4, 8, 8));
        break;
    case LinkPicture::Left:  // forward
        path.moveTo(3, 3);
        path.lineTo(9, 8);
        path.lineTo(3, 13);
        path.moveTo(8, 3);
        path.lineTo(14, 8);
        path.lineTo(8, 13);
        p.fillPath(path, ink);
        break;
    case LinkPicture::Inner:  // pause
        p.fillRect(QRectF(4, 3, 3, 10), ink);
        p.fillRect(QRectF(9, 3, 3, 10), ink);
        break;
    case LinkPicture::Right:  // rewind
        path.moveTo(13, 3);
        path.lineTo(7, 8);
        path.lineTo(13, 13);
        path.moveTo(8, 3);
        path.lineTo(2, 8);
        path.lineTo(8, 13);
        p.fillPath(path, ink);
        break;
    // Nothing is drawn for these two, so the button appears without a picture.
    case LinkPicture::None:
    case LinkPicture::Plain:
        break;
    }
    // The painter must let go of the pixmap before the icon is made from it.
    p.end();
    return QIcon(pixmap);
}

// Draws each row's "Kapcsolat" cell as a button with the row's picture.
class link_button_delegate : public QStyledItemDelegate {
public:
    // The grid is the parent and deletes the delegate, so grid_ stays valid. Both functions are
    // asked at each paint, so a change in what they read shows only after a repaint.
    link_button_delegate(field_grid *grid, std::function<LinkPicture(int)> pictureOf, std::function<bool()> enabled)
        : QStyledItemDelegate(grid), grid_(grid), pictureOf_(std::move(pictureOf)), enabled_(std::move(enabled))
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Without a model the number is 0, for which field_choi::linkPicture() gives None.
        const int recno = grid_->resultSetModel() ? grid_->resultSetModel()->recnoAt(index.row()) : 0;
        const LinkPicture picture = pictureOf_(recno);
        QStyleOptionButton button;
        button.rect = option.rect.adjusted(1, 1, -1, -1);
        button.state = QStyle::State_Raised;
        // Only a Follow button is greyed when following is off. Join types stay enabled, in step
        // with followLink() and chooseJoinType().
        if (picture != LinkPicture::Follow || enabled_())
            button.state |= QStyle::State_Enabled;
        button.icon = linkIcon(picture);
        button.iconSize = QSize(16, 16);
        grid_->style()->drawControl(QStyle::CE_PushButton, &button, painter, grid_);
    }

private:
    field_grid *grid_;
    std::function<LinkPicture(int)> pictureOf_;
    std::function<bool()> enabled_;
};

}  // namespace

// --- field_grid -------------------------------------------------------------

field_grid::field_grid(QWidget *parent) : a_grid(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The last column keeps the width given in refresh() and does not grow to the grid's edge.
    horizontalHeader()->setStretchLastSection(false);
}

int field_grid::recnoAt(const QPoint &position) const
{
    // Gives 0 when no row lies under the point or the grid has no set yet, so callers must be
    // ready for it.
    const QModelIndex index = indexAt(position);
    return index.isValid() && resultSetModel() ? resultSetModel()->recnoAt(index.row()) : 0;
}

QRect field_grid::linkCell(int recno) const
{
    // A record the grid does not show has row -1 and gets an empty rectangle. Otherwise the
    // rectangle is in viewport coordinates.
    const int row = resultSetModel() ? resultSetModel()->rowOfRecno(recno) : -1;
    return row < 0 ? QRect() : visualRect(model()->index(row, kLinkColumn));
}

QRect field_grid::captionCell(int recno) const
{
    const int row = resultSetModel() ? resultSetModel()->rowOfRecno(recno) : -1;
    return row < 0 ? QRect() : visualRect(model()->index(row, kCaptionColumn));
}

void field_grid::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    // A right click makes its row current first, so the menu or message belongs to the row the
    // user sees marked. The event ends here and starts no drag.
    if (event->button() == Qt::RightButton && index.isValid()) {
        setCurrentIndex(index);
        const int recno = recnoAt(at);
        if (index.column() == kLinkColumn)
            emit linkMenuRequested(recno);
        else
            emit captionMenuRequested(recno);
        event->accept();
        return;
    }
    // The base class goes first, so the row is already selected when the signals below are
    // handled.
    a_grid::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !index.isValid())
        return;
    drag_.press(at);
    // The number is taken before the signal, because followLink() may load another table into the
    // grid while handling it.
    const int recno = recnoAt(at);
    if (index.column() == kLinkColumn)
        emit linkClicked(recno);
    else
        emit captionClicked(recno);
}

void field_grid::mouseMoveEvent(QMouseEvent *event)
{
    // The current field is dragged: the grid's own selection stays put.
    if (!drag_.move(event->position().toPoint(), QApplication::startDragDistance()))
        a_grid::mouseMoveEvent(event);
}

void field_grid::mouseReleaseEvent(QMouseEvent *event)
{
    // Without a drag this is an ordinary release and belongs to the base class.
    if (!drag_.release()) {
        a_grid::mouseReleaseEvent(event);
        return;
    }
    QPoint local;
    // The search uses the global position, since the target may be another widget; the point
    // passed on to it is local.
    field_drop_target *target = dropTargetAt(this, event->globalPosition().toPoint(), &local);
    if (target && target != this)
        target->fieldsDropped(this, local);
}

// The place of the drop does not matter: fields from another widget give the same signal wherever
// they land. A drag that began in this grid is ignored.
void field_grid::fieldsDropped(QWidget *source, const QPoint &)
{
    if (source != this)
        emit dropped();
}

void field_grid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Outside the rows indexAt() gives column -1, so a double click there, like one on the link
    // column, goes to the base class.
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).column() == kCaptionColumn) {
        emit chooseRequested();
        return;
    }
    a_grid::mouseDoubleClickEvent(event);
}

void field_grid::keyPressEvent(QKeyEvent *event)
{
    // The key stops here, so Enter chooses the field and the base class does not act on it as
    // well.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit chooseRequested();
        return;
    }
    a_grid::keyPressEvent(event);
}

// --- field_choi -------------------------------------------------------------

field_choi::field_choi(QueryBuilder &builder, QWidget *parent) : QWidget(parent), builder_(builder)
{
    valasztek = new QComboBox(this);
    valasztek->setObjectName(QStringLiteral("valasztek"));
    valasztek->setToolTip(QStringLiteral("Választás a táblák között"));
    valasztek->setGeometry(0, 0, 220, 24);
    elozo = new QPushButton(QStringLiteral("Előző tábla"), this);
    elozo->setGeometry(226, 0, 90, 24);
    elozo->hide();

    grid = new field_grid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setGeometry(0, 30, 316, 300);
    grid->setReadOnly(true);
    grid->setToolTip(QStringLiteral("Dupla kattintással válassza ki a mezőt!"));
    // The functions read the state of this object at paint time, so the delegate keeps no copy of
    // the join type or of followEnabled_.
    grid->setItemDelegateForColumn(
        kLinkColumn, new link_button_delegate(grid, [this](int recno) { return linkPicture(recno); },
                                              [this] { return followEnabled_; }));

    kepzettCimke = new v_label(QStringLiteral("Képzett mező"), this);
    kepzettCimke->setGeometry(0, 338, 90, 22);
    kepzett = new a_textbox(this);
    kepzett->setObjectName(QStringLiteral("kepzett"));
    kepzett->setGeometry(92, 336, 190, 24);
    pont = new QPushButton(QStringLiteral("..."), this);
    pont->setGeometry(286, 336, 30, 24);
    menu = new omenushortcut(this);
    resize(316, 362);

    // The activated signal comes only from the user's choice, not from setCurrentIndex(). That
    // lets refresh() refill the box without calling goToLevel() again. The index is 0-based, while
    // levelPosition counts from 1.
    connect(valasztek, &QComboBox::activated, this, [this](int index) {
        builder_.goToLevel(index);
        refresh();
        emit levelChanged();
    });
    connect(elozo, &QPushButton::clicked, this, [this] {
        builder_.previousLevel();
        refresh();
        emit levelChanged();
    });
    connect(grid, &field_grid::linkClicked, this, &field_choi::followLink);
    connect(grid, &field_grid::linkMenuRequested, this, &field_choi::chooseJoinType);
    connect(grid, &field_grid::captionClicked, this, &field_choi::showExpression);
    connect(grid, &field_grid::captionMenuRequested, this, &field_choi::showComment);
    connect(grid, &field_grid::chooseRequested, this, &field_choi::chooseRequested);
    connect(grid, &field_grid::dropped, this, &field_choi::dropRequested);
    // The mode is looked up at the click, so useForCustomExpression() may be called after
    // construction.
    connect(pont, &QPushButton::clicked, this, [this] {
        if (customExpression_)
            emit customExpressionRequested();
        else
            computedField();
    });
}

void field_choi::useForCustomExpression()
{
    customExpression_ = true;
    kepzettCimke->setText(QStringLiteral("Egyedi kifejezés"));
    // The longer caption pushes the box to the right.
    const int captionWidth = std::max(kepzettCimke->width(), kepzettCimke->sizeHint().width() + 4);
    kepzettCimke->resize(captionWidth, kepzettCimke->height());
    // The right edge stays put while the left one moves. If the caption needs 114 pixels, the box
    // starts at 116 and is 286 - 4 - 116 = 166 wide, ending at 282 as before.
    kepzett->setGeometry(captionWidth + 2, kepzett->y(), pont->x() - 4 - (captionWidth + 2), kepzett->height());
    kepzett->setMaxLength(50);
}

void field_choi::setFollowEnabled(bool enabled)
{
    followEnabled_ = enabled;
    // Only the look of the Follow buttons changes, so a repaint is enough and the rows are not
    // reloaded.
    grid->viewport()->update();
}

// Runs for each painted row, so it reads the store directly and leaves the current record of
// kivmezo alone. Record n is store row n - 1, and numbers out of range give None.
LinkPicture field_choi::linkPicture(int recno) const
{
    const auto kivmezo = builder_.set(kKivmezo);
    if (!kivmezo || recno < 1 || recno > kivmezo->recCount())
        return LinkPicture::None;
    const RowStore &store = *kivmezo->store();
    const auto cell = [&](const char *name) {
        const int column = kivmezo->fieldIndex(QString::fromLatin1(name));
        return column < 0 ? QString() : store.value(recno - 1, column).text().trimmed().toUpper();
    };
    const QString master = cell("torzskapcs");
    if (master.isEmpty())
        return LinkPicture::None;
    const QString join = cell("join_mode");
    if (join == QLatin1String("L"))
        return LinkPicture::Left;
    if (join == QLatin1String("I"))
        return LinkPicture::Inner;
    if (join == QLatin1String("R"))
        return LinkPicture::Right;
    // A link to the table already shown leads nowhere new, so it is Plain and cannot be followed.
    return rows::same(master, builder_.akt_stru) ? LinkPicture::Plain : LinkPicture::Follow;
}

void field_choi::refresh()
{
    const auto kivmezo = builder_.set(kKivmezo);
    if (!kivmezo)
        return;
    // The columns are set only when the builder hands over a different set object; for the same
    // one the grid just rereads its rows.
    if (grid->resultSet() != kivmezo.get()) {
        grid->setResultSet(kivmezo);
        grid->setColumns({{QStringLiteral("fejlec"), QStringLiteral("Mező neve"), 222, {}},
                          {QStringLiteral("join_mode"), QStringLiteral("Kapcsolat"), 72, {}}});
    } else {
        grid->refresh();
    }
    valasztek->clear();
    valasztek->addItems(builder_.levelList);
    // levelPosition counts from 1 and the box from 0, so level 1 is entry 0.
    valasztek->setCurrentIndex(builder_.levelPosition - 1);
    elozo->setVisible(builder_.previousVisible);
}

void field_choi::followLink(int recno)
{
    const LinkPicture picture = linkPicture(recno);
    // A link with a join type can always be followed, a Follow link only while following is
    // enabled. A row without a link ends here, so the code below has both a set and a valid
    // record.
    const bool joinType = picture == LinkPicture::Left || picture == LinkPicture::Inner || picture == LinkPicture::Right;
    if (!(joinType || (picture == LinkPicture::Follow && followEnabled_)))
        return;
    const auto kivmezo = builder_.set(kKivmezo);
    // The set must stand on the clicked record before torzskapcs is read, as rows::text() takes
    // the current row.
    kivmezo->go(recno);
    builder_.stru_le(rows::text(*kivmezo, "torzskapcs"), true);
    refresh();
    emit levelChanged();
}

void field_choi::chooseJoinType(int recno)
{
    const LinkPicture picture = linkPicture(recno);
    // The test is the same as in followLink(): no menu for rows without a link, for links to the
    // current table, or for Follow links while following is off.
    if (picture == LinkPicture::None || picture == LinkPicture::Plain
        || (picture == LinkPicture::Follow && !followEnabled_))
        return;
    const int choice = menu->showmenu({QStringLiteral("Balról"), QStringLiteral("Teljes"), QStringLiteral("Jobbról")});
    const auto kivmezo = builder_.set(kKivmezo);
    kivmezo->go(recno);
    // The menu's result goes on unchanged, so the order of the captions above is tied to what
    // stru_lex() makes of the number.
    builder_.stru_lex(rows::text(*kivmezo, "torzskapcs"), choice);
    // Pictures are worked out at paint time, so the new join type shows after a repaint, without
    // refresh() or levelChanged.
    grid->viewport()->update();
}

// The box is emptied for a plain field, and computedField() depends on that: an empty box means a
// new field, a filled one means editing the current record. A record that cannot be reached leaves
// the box as it was.
void field_choi::showExpression(int recno)
{
    const auto kivmezo = builder_.set(kKivmezo);
    if (!kivmezo->go(recno))
        return;
    if (rows::flag(*kivmezo, "gen_mezo"))
        kepzett->setText(rows::text(*kivmezo, "gen_ertek"));
    else if (rows::flag(*kivmezo, "generalt"))
        kepzett->setText(rows::text(*kivmezo, "ertek"));
    else
        kepzett->clear();
}

void field_choi::showComment(int recno)
{
    const auto kivmezo = builder_.set(kKivmezo);
    if (!kivmezo->go(recno))
        return;
    // A field without a comment shows no message at all.
    const QString comment = rows::text(*kivmezo, "comment");
    if (!comment.isEmpty())
        messagebox2(comment, msgbox::IconInformation, QStringLiteral("Mező információ"));
}

void field_choi::computedField()
{
    const auto kivmezo = builder_.set(kKivmezo);
    int recno = 0;
    // The box decides between the two ways in. When it is empty a new record is made, and 0 from
    // the builder ends the matter with nothing changed.
    if (kepzett->text().trimmed().isEmpty()) {
        recno = builder_.newComputedField();
        if (recno == 0)
            return;
    } else {
        recno = grid->currentRecno();
        // Text the user typed over a plain field is no computed field to edit.
        if (!kivmezo->go(recno) || !(rows::flag(*kivmezo, "gen_mezo") || rows::flag(*kivmezo, "generalt")))
            return;
    }
    // A new record is not yet the current one, so the set is moved to it before the dialog opens.
    kivmezo->go(recno);
    // The dialog gets no arguments, only the shared scope, so the selected set and its current
    // record are what lead it to the field.
    builder_.scope().select(kKivmezo);
    const QString dialog = QStringLiteral("kifgen");
    if (formClassAvailable(dialog))
        runModalForm(dialog, {}, builder_.sharedScope());
    // Runs even when the dialog class is not available, so a record made above is always handed
    // back to the builder.
    builder_.finishComputedField(recno);
    // The record may be gone or marked deleted by now. The box is then emptied, so the next click
    // starts a new field and does not edit a lost one.
    if (kivmezo->go(recno) && !kivmezo->isDeleted())
        showExpression(recno);
    else
        kepzett->clear();
    refresh();
    emit levelChanged();
}

}  // namespace tav
