/*
 * Shows a result set as a grid whose columns can be sorted, moved and pinned at the left, with a
 * layout stored per user, form and alias. setup() builds the columns, applies the stored layout
 * and sizes the grid; after that a header click goes to change_index() and a right click to
 * freeze_change(). Column numbers named ncol count from 1 in the model's order, whereas frozen_
 * counts display positions, so moving columns changes which of them are frozen. markers_ is state
 * as well as decoration: the sort direction and the pinned column are read back from it. save_now
 * keeps grid_save() out while a layout is being restored or stored.
 */
#include "entry/a_kgrid.h"

#include "entry/a_kgrid_layout.h"
#include "entry/kgrid_columns.h"
#include "entry/ker_form.h"
#include "entry/sorrend.h"
#include "entry/vezer.h"
#include "foundation/a_form.h"
#include "foundation/base_controls.h"
#include "foundation/form_windows.h"
#include "foundation/key_codes.h"
#include "platform/rows/data_scope.h"
#include "platform/rows/result_set_model.h"
#include "platform/state/public_variables.h"
#include "platform/ui/ui_host.h"

#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <algorithm>
#include <numeric>

namespace tav {

namespace {

Field field(const char *name, Type type, int width)
{
    Field f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.width = width;
    return f;
}

// The order is bound to the switch in freeze_change(), which counts these from 1: 1 freezes, 2
// sorts, 3 orders the columns and 6 stores the layout.
const char *const kPopupItems[] = {"Kimerevít", "Rendez - sorokat", "Oszlop rendezés", "Szűr", "Átnevez",
                                   "Beállítást tárol"};

}  // namespace

a_kgrid::a_kgrid(QWidget *parent) : a_grid(parent)
{
    setObjectName(QStringLiteral("a_kgrid1"));
    setReadOnly(true);
    setFocusPolicy(Qt::ClickFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Moving a section changes its visual index only; the logical index, and with it ncol, stays.
    // displayPosition() converts between the two.
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) { change_index(logical + 1); });
    connect(horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            [this](const QPoint &at) {
                const int logical = horizontalHeader()->logicalIndexAt(at);
                if (logical >= 0)
                    freeze_change(logical + 1);
            });
    // The frozen view copies widths and order from this header, so each change here must lay it
    // out again.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { layOutFrozenView(); });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { layOutFrozenView(); });
    // The host's rec_ker follows the current row, so the highlight does.
    connect(this, &a_grid::rowChanged, this, [this](int recno) {
        if (a_form *form = hostForm())
            form->set_rec_ker(recno);
        // The frozen view paints its own cells, so it needs an update of its own for the highlight
        // to cover the whole row.
        viewport()->update();
        if (frozenView_)
            frozenView_->viewport()->update();
    });
}

a_form *a_kgrid::hostForm() const
{
    // Null when the grid's host is missing or is no form; what depends on the form is then
    // skipped.
    return dynamic_cast<a_form *>(host());
}

QIcon a_kgrid::markerIcon(marker m)
{
    // The icons are drawn once, at the first call, and picked by the marker's number, so the loop
    // must cover every value of the enum.
    static const std::vector<QIcon> icons = [] {
        std::vector<QIcon> made;
        for (int kind = 0; kind < 5; ++kind) {
            QPixmap picture(12, 12);
            picture.fill(Qt::transparent);
            QPainter p(&picture);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(40, 40, 40), 1.2));
            switch (marker(kind)) {
            case marker::none: break;
            case marker::up:
            case marker::down: {
                QPainterPath arrow;
                const bool up = marker(kind) == marker::up;
                // The y axis points down: the up arrow has its tip at 2 and its base at 10, the
                // down arrow the other way round.
                arrow.moveTo(6, up ? 2 : 10);
                arrow.lineTo(11, up ? 10 : 2);
                arrow.lineTo(1, up ? 10 : 2);
                arrow.closeSubpath();
                p.fillPath(arrow, QColor(30, 60, 150));
                break;
            }
            case marker::pin_in:
            case marker::pin_out:
                // A pin's head and needle; the pin that is out lies hollow and aslant.
                if (marker(kind) == marker::pin_in) {
                    p.setBrush(QColor(190, 30, 30));
                    p.drawEllipse(QRectF(3, 1, 6, 6));
                    p.drawLine(QPointF(6, 7), QPointF(6, 11.5));
                } else {
                    p.setBrush(Qt::NoBrush);
                    p.drawEllipse(QRectF(5, 1, 6, 6));
                    p.drawLine(QPointF(6, 6), QPointF(1.5, 11));
                }
                break;
            }
            // No marker means a null icon, not a transparent picture that would still take up room
            // in the header.
            made.push_back(marker(kind) == marker::none ? QIcon() : QIcon(picture));
        }
        return made;
    }();
    return icons[std::size_t(m)];
}

a_kgrid::marker a_kgrid::headerMarker(int ncol) const
{
    // Numbers outside the columns give none, which is also the answer before any columns have been
    // set.
    return ncol >= 1 && std::size_t(ncol) <= markers_.size() ? markers_[std::size_t(ncol - 1)] : marker::none;
}

void a_kgrid::setMarker(int ncol, marker m)
{
    if (ncol < 1 || std::size_t(ncol) > markers_.size())
        return;
    // The stored marker and the icon change together. The frozen view shares the model, so its
    // header gets the same icon.
    markers_[std::size_t(ncol - 1)] = m;
    columnModel()->setHeaderIcon(ncol - 1, markerIcon(m));
}

int a_kgrid::displayPosition(int ncol) const
{
    // If columns 1, 2, 3 are shown in the order 3, 1, 2, then column 1 has position 2.
    return horizontalHeader()->visualIndex(ncol - 1) + 1;
}

void a_kgrid::setDisplayPositions(const std::vector<int> &positions)
{
    // Only the order of the numbers counts, so gaps do no harm and equal numbers keep the model's
    // order. Positions {2, 3, 1} give the columns {2, 0, 1}: the third column goes first.
    std::vector<int> columns(positions.size());
    std::iota(columns.begin(), columns.end(), 0);
    std::stable_sort(columns.begin(), columns.end(), [&](int a, int b) { return positions[std::size_t(a)] < positions[std::size_t(b)]; });
    QHeaderView *header = horizontalHeader();
    // Places are filled from the left, so a move leaves those already filled alone. The visual
    // index is asked anew each time because every move shifts other sections.
    for (std::size_t target = 0; target < columns.size(); ++target)
        header->moveSection(header->visualIndex(columns[target]), int(target));
}

QString a_kgrid::columnField(int ncol) const
{
    const std::vector<grid_column> &columns = columnModel()->columns();
    return ncol >= 1 && std::size_t(ncol) <= columns.size() ? fieldOfBinding(columns[std::size_t(ncol - 1)].field)
                                                           : QString();
}

void a_kgrid::setKeyDispatcher(std::function<bool(int, int)> dispatcher)
{
    // The function gets the key code and the shift state and returns true when it used the key. An
    // empty one brings back run_hot_key().
    dispatcher_ = std::move(dispatcher);
}

// ---- set-up ---------------------------------------------------------------

void a_kgrid::setup(const QString &recsource, const QString &struk_file, QWidget *ocontainer)
{
    a_form *form = hostForm();
    if (!form)
        return;
    QWidget *container = ocontainer ? ocontainer : form;
    const std::shared_ptr<ResultSet> set = form->dataScope().set(recsource);
    if (!set)
        return;
    struk_filen = struk_file;
    // Painting is off until the end of the set-up. A return added in between would have to turn it
    // on again.
    setUpdatesEnabled(false);
    // Without a description name the columns and the layout are left as they are; only the size
    // and the selected area are set.
    if (!struk_file.isEmpty()) {
        const std::shared_ptr<ResultSet> struk = form->dataScope().set(struk_file);
        std::vector<grid_column> columns;
        // The result set decides which columns exist and in what order. The description is matched
        // by upper-case name, and its first visible matching row wins.
        for (const Field &f : set->fields()) {
            const QString name = f.name.toUpper();
            std::optional<int> row;
            if (struk)
                for (int recno : struk->visibleRecnos())
                    if (describedField(RowView(struk->store().get(), recno - 1)).toUpper() == name) {
                        // Record numbers count from 1, the store's rows from 0.
                        row = recno - 1;
                        break;
                    }
            columns.push_back(row ? describedColumn(RowView(struk->store().get(), *row), recsource)
                                  : undescribedColumn(name));
        }
        showColumns(set, std::move(columns));
        // The layout refers to columns by number, so they must exist by now; sizeIn() afterwards
        // adds up the restored widths.
        restoreLayout();
    }
    sizeIn(container);
    form->dataScope().select(recsource);
    setUpdatesEnabled(true);
}

void a_kgrid::showFields(const QString &recsource)
{
    a_form *form = hostForm();
    const std::shared_ptr<ResultSet> set = form ? form->dataScope().set(recsource) : nullptr;
    if (!set)
        return;
    // Takes the columns straight from the fields, without a description, a stored layout or
    // sizing.
    std::vector<grid_column> columns;
    for (const Field &f : set->fields())
        columns.push_back({f.name, f.name.toLower(), 0, {}});
    showColumns(set, std::move(columns));
}

void a_kgrid::showColumns(const std::shared_ptr<ResultSet> &set, std::vector<grid_column> columns)
{
    setResultSet(set);
    // New columns start without arrows or pins, with one marker for each, as change_index() and
    // freeze_change() check ncol against this size.
    markers_.assign(columns.size(), marker::none);
    setColumns(std::move(columns));
    // This comes last because the frozen view takes over the model and selection model the grid
    // has at this point.
    attachFrozenView();
}

void a_kgrid::restoreLayout()
{
    a_form *form = hostForm();
    // Applying a layout must not lead to storing it half done, so grid_save() is shut out until
    // the end.
    save_now = true;
    // The user, form and alias form the key and must stay the same as in grid_save(), or a stored
    // layout would not be found again.
    const std::optional<grid_layout> layout = loadGridLayout(
        QDir::currentPath(), {publicVariables().useridm, form->objectName(), form->s_alias});
    if (layout) {
        const int count = columnModel()->columnCount();
        // The present positions are the starting point, so a column the stored layout does not
        // mention keeps its number.
        std::vector<int> positions(static_cast<std::size_t>(count));
        for (int c = 0; c < count; ++c)
            positions[std::size_t(c)] = displayPosition(c + 1);
        int sortColumn = 0;
        // Only the first part of a compound expression is used: 'nev+kod' sorts by the column of
        // 'nev'.
        const QString sortKey = layout->lastindexc.section(u'+', 0, 0).trimmed();
        for (const grid_layout_column &c : layout->columns) {
            // A layout stored when the set had more fields may name columns that are gone; these
            // are skipped.
            if (c.columnid < 1 || c.columnid > count)
                continue;
            if (c.colwidth > 0)
                setColumnWidth(c.columnid - 1, c.colwidth);
            positions[std::size_t(c.columnid - 1)] = c.colorder;
            if (!sortKey.isEmpty() && !sortColumn && columnField(c.columnid).compare(sortKey, Qt::CaseInsensitive) == 0)
                sortColumn = c.columnid;
        }
        // The order is set before the freeze, since frozen_ counts columns as displayed. A stored
        // count of 5 in a grid of 3 columns is cut to 3.
        setDisplayPositions(positions);
        setFrozen(std::clamp(layout->lastfixc, 0, count));
        // The pin belongs on the last frozen column, the one whose display position equals
        // frozen_.
        if (frozen_ > 0)
            for (int c = 1; c <= count; ++c)
                if (displayPosition(c) == frozen_)
                    setMarker(c, marker::pin_in);
        // No arrow is set yet, so a restored sort is ascending; the layout keeps the sort column
        // but not its direction.
        if (sortColumn)
            change_index(sortColumn);
    }
    save_now = false;
}

void a_kgrid::sizeIn(QWidget *container)
{
    // A page of a page frame keeps the grid where the designer put it.
    if (container->parentWidget() && qobject_cast<QStackedWidget *>(container->parentWidget()))
        return;
    int total = 34;
    for (int c = 0; c < columnModel()->columnCount(); ++c)
        total += columnWidth(c);
    const QScreen *screen = container->screen();
    // Without a screen 1024 is assumed, which limits the grid to 994.
    const int screenWidth = screen ? screen->geometry().width() : 1024;
    const int width = std::min(total, screenWidth - 30);
    a_form *form = hostForm();
    if (auto *search = dynamic_cast<ker_form *>(form)) {
        setGeometry(8, y(), width, height());
        // The pick window only grows: a grid of 600 in a window of 500 asks for 630, or for the
        // screen's width if that is less.
        if (search->width() < width)
            search->widenFor(std::min(screenWidth, width + 30));
    } else if (form && form->inherits("tav::a_forms")) {
        // The height follows the form but does not go below 450: a form of 600 gives 570, one of
        // 400 gives 450.
        setGeometry(8, 10, width, std::max(450, form->height() - 30));
    } else {
        setGeometry(8, y(), width, height());
    }
}

// ---- sorting ---------------------------------------------------------------

void a_kgrid::change_index(int ncol)
{
    ResultSet *set = resultSet();
    if (!set || ncol < 1 || std::size_t(ncol) > markers_.size())
        return;
    const QString field = columnField(ncol);
    QString tag;
    // A tag whose expression is just this field is reused, so the index is built only when the
    // column has none yet.
    for (int t = 1; t <= set->tagCount() && tag.isEmpty(); ++t)
        if (set->store()->tag(t)->expression().compare(field, Qt::CaseInsensitive) == 0)
            tag = set->tagName(t);
    if (tag.isEmpty()) {
        uiHost().notice(QStringLiteral("Index ... ") + field, 0, NoticeMode::NoWait);
        // On failure the order and the arrows stay as they were, because both are changed only
        // further down.
        if (!set->index(IndexTagDefinition::on(field, fieldKey(field)))) {
            uiHost().clearNotice();
            uiHost().messageBox(set->lastError(), 48, QString());
            return;
        }
        uiHost().clearNotice();
        tag = field;
    }
    // grid_save() stores this expression, and restoreLayout() finds the sort column from it.
    last_index = set->store()->tag(set->tagNumber(tag))->expression();
    if (auto *search = dynamic_cast<ker_form *>(hostForm()))
        search->V_label1->setText(QStringLiteral("Keresett ") +
                                  columnModel()->headerData(ncol - 1, Qt::Horizontal).toString().toLower());
    // The arrow shown before the click decides: an up arrow turns the sort to descending, anything
    // else, a pin included, starts it ascending. It must be read before setMarker() replaces it.
    const bool descending = headerMarker(ncol) == marker::up;
    setMarker(ncol, descending ? marker::down : marker::up);
    set->setOrder(tag, descending);
    // Only arrows are cleared from the other columns; a pin there stays.
    for (int c = 1; c <= int(markers_.size()); ++c)
        if (c != ncol && (headerMarker(c) == marker::up || headerMarker(c) == marker::down))
            setMarker(c, marker::none);
    refresh();
}

// ---- the header popup -------------------------------------------------------

void a_kgrid::freeze_change(int ncol)
{
    a_form *form = hostForm();
    if (!form || ncol < 1 || std::size_t(ncol) > markers_.size())
        return;
    int item = 0;
    {
        DataScope &scope = form->dataScope();
        // The menu's rows live in a temporary set of the form's scope; the guard keeps that from
        // changing the area the form is working in.
        const CurrentAreaGuard keep(scope);
        const std::shared_ptr<ResultSet> menu = scope.create(
            QStringLiteral("gr_menu"), {field("menunev", Type::Character, 20), field("parentid", Type::Integer, 4),
                                        field("bmp", Type::Character, 20)});
        if (!menu)
            return;
        for (const char *caption : kPopupItems)
            menu->append({Value::character(QString::fromUtf8(caption)), Value::integer(0), Value::character(QString())});
        item = form->showpopup(QStringLiteral("gr_menu"));
        // The set is closed before the chosen item runs, as that item may open a window or a set
        // of its own.
        scope.close(QStringLiteral("gr_menu"));
    }
    switch (item) {
    case 1: {
        const int before = frozen_;
        // Column 1 is the fallback when no pin is found, for instance because a sort arrow has
        // replaced it.
        int remembered = 1;
        for (int c = 1; c <= int(markers_.size()); ++c)
            if (headerMarker(c) == marker::pin_in || headerMarker(c) == marker::pin_out) {
                setMarker(c, marker::none);
                remembered = c;
                break;
            }
        const int position = displayPosition(ncol);
        // Choosing the column where the freeze ends undoes it, any other moves it: with 2 frozen,
        // position 2 gives 0 and position 4 gives 4.
        setFrozen(before != 0 && before == position ? 0 : position);
        // After unfreezing, the pulled-out pin marks the column that carried the pin before, not
        // necessarily the one clicked.
        if (frozen_ == 0)
            setMarker(remembered, marker::pin_out);
        else
            setMarker(ncol, marker::pin_in);
        break;
    }
    case 2: change_index(ncol); break;
    case 3: change_col(); break;
    // An argument must be passed, since grid_save() does nothing without one.
    case 6: grid_save(Value::logical(true)); break;
    default: break;  // "Szűr" and "Átnevez" do nothing
    }
}

// ---- frozen columns ----------------------------------------------------------

void a_kgrid::attachFrozenView()
{
    delete frozenView_;
    // The frozen columns are a second table laid over the grid's left side. It shares the model
    // and the selection, so contents and the selected row agree without any copying.
    frozenView_ = new QTableView(this);
    frozenView_->setObjectName(QStringLiteral("a_kgrid_frozen"));
    frozenView_->setModel(model());
    frozenView_->setSelectionModel(selectionModel());
    frozenView_->setItemDelegate(itemDelegate());
    // The overlay takes no focus, so keys go on reaching the grid and its hot_keys().
    frozenView_->setFocusPolicy(Qt::NoFocus);
    frozenView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frozenView_->setSelectionBehavior(selectionBehavior());
    frozenView_->setSelectionMode(selectionMode());
    frozenView_->verticalHeader()->hide();
    frozenView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozenView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozenView_->setFont(font());
    // Rows must be equally high in both views, or the frozen part would not line up with the rest.
    frozenView_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    QHeaderView *header = frozenView_->horizontalHeader();
    header->setSectionsClickable(true);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    // This header covers the grid's own over the frozen columns, so clicks on it must lead to the
    // same two methods.
    connect(header, &QHeaderView::sectionClicked, this, [this](int logical) { change_index(logical + 1); });
    connect(header, &QHeaderView::customContextMenuRequested, this, [this, header](const QPoint &at) {
        const int logical = header->logicalIndexAt(at);
        if (logical >= 0)
            freeze_change(logical + 1);
    });
    // The bars drive each other. This does not loop, because setting a bar to the value it already
    // has emits no signal.
    connect(frozenView_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, frozenView_->verticalScrollBar(), &QScrollBar::setValue);
    viewport()->stackUnder(frozenView_);
    // A new set of columns starts unfrozen; restoreLayout() may freeze some again afterwards.
    frozen_ = 0;
    layOutFrozenView();
}

void a_kgrid::setFrozen(int count)
{
    frozen_ = count;
    layOutFrozenView();
}

void a_kgrid::layOutFrozenView()
{
    if (!frozenView_)
        return;
    if (frozen_ <= 0) {
        frozenView_->hide();
        return;
    }
    QHeaderView *main = horizontalHeader();
    QHeaderView *mirror = frozenView_->horizontalHeader();
    int width = 0;
    // Each section is moved to the place it has in the grid, then hidden if that place lies beyond
    // the frozen count. With 2 frozen columns of 80 and 120 the overlay becomes 200 wide.
    for (int visual = 0; visual < main->count(); ++visual) {
        const int logical = main->logicalIndex(visual);
        mirror->moveSection(mirror->visualIndex(logical), visual);
        frozenView_->setColumnHidden(logical, visual >= frozen_);
        frozenView_->setColumnWidth(logical, main->sectionSize(logical));
        if (visual < frozen_)
            width += main->sectionSize(logical);
    }
    // The overlay starts inside the frame and covers the header too, hence the added header
    // height. It is not made wider than the viewport.
    frozenView_->setGeometry(frameWidth(), frameWidth(), std::min(width, viewport()->width()),
                             viewport()->height() + main->height());
    frozenView_->verticalScrollBar()->setValue(verticalScrollBar()->value());
    frozenView_->show();
}

void a_kgrid::resizeEvent(QResizeEvent *event)
{
    // The base class goes first so that the viewport has its new size when the overlay is measured
    // against it.
    a_grid::resizeEvent(event);
    layOutFrozenView();
}

void a_kgrid::scrollContentsBy(int dx, int dy)
{
    // The overlay is a child of the grid and not of its viewport, so it stays in place when the
    // contents move sideways.
    a_grid::scrollContentsBy(dx, dy);
    if (frozenView_ && frozenView_->isVisible())
        frozenView_->viewport()->update();
}

// ---- storing the layout -----------------------------------------------------

void a_kgrid::grid_save(const std::optional<Value> &argument)
{
    a_form *form = hostForm();
    // Only the presence of the argument counts, not its value.
    if (!argument || save_now || !form)
        return;
    save_now = true;
    uiHost().notice(QStringLiteral("beállítás mentése .."), 0, NoticeMode::NoWait);
    grid_layout layout;
    layout.lastindexc = last_index;
    layout.lastfixc = frozen_;
    // Each entry holds the column's number, its display position and its width, the three things
    // restoreLayout() applies.
    for (int c = 0; c < columnModel()->columnCount(); ++c)
        layout.columns.push_back({c + 1, displayPosition(c + 1), columnWidth(c)});
    const std::optional<QString> failure =
        saveGridLayout(QDir::currentPath(), {publicVariables().useridm, form->objectName(), form->s_alias}, layout);
    uiHost().clearNotice();
    if (failure)
        uiHost().messageBox(*failure, 48, QString());
    else
        uiHost().notice(QStringLiteral("Mentés OK"), 1, NoticeMode::NoWait);
    save_now = false;
}

// ---- column order ------------------------------------------------------------

void a_kgrid::change_col()
{
    a_form *form = hostForm();
    if (!form)
        return;
    DataScope &scope = form->dataScope();
    const CurrentAreaGuard keep(scope);
    const std::shared_ptr<ResultSet> cc = scope.create(
        QStringLiteral("cc"), {field("lekfej", Type::Character, 30), field("sorrend", Type::Integer, 4)});
    if (!cc)
        return;
    const int count = columnModel()->columnCount();
    // Rows are appended in the model's order, so record c stands for column c; reading the
    // positions back relies on this.
    for (int c = 1; c <= count; ++c)
        cc->append({Value::character(columnModel()->headerData(c - 1, Qt::Horizontal).toString()),
                    Value::integer(displayPosition(c))});
    // The index puts the rows in display order without changing their record numbers.
    cc->index(IndexTagDefinition::on(QStringLiteral("cc"), fieldKey(QStringLiteral("sorrend"))));
    // The dialog shares the form's data scope and so can reach 'cc'. The guarded pointer turns
    // null if the dialog destroys itself while open, and deleting null does nothing.
    if (QPointer<a_form> dialog = a_form::create(new sorrend(form->sharedDataScope()))) {
        execModal(dialog);
        delete dialog.data();
    }
    std::vector<int> positions;
    const int column = cc->fieldIndex(QStringLiteral("sorrend"));
    // Read by record number and not in the sorted order, so each position goes to its own column.
    // If the numbers were not changed, the columns stay where they are.
    for (int recno = 1; recno <= count; ++recno)
        positions.push_back(int(cc->store()->value(recno - 1, column).toInt()));
    setDisplayPositions(positions);
    scope.close(QStringLiteral("cc"));
    viewport()->update();
}

// ---- keys --------------------------------------------------------------------

bool a_kgrid::hot_keys(int nkeycode, int nshiftaltctrl)
{
    a_form *form = hostForm();
    if (!form)
        return false;
    // In the pick window Esc and Enter press its buttons; every other key is left to the grid, and
    // the dispatcher is not asked.
    if (auto *search = dynamic_cast<ker_form *>(form)) {
        if (nkeycode == keys::Esc) {
            search->cancelButton->click();
            return true;
        }
        if (nkeycode == keys::Enter) {
            search->chooseButton->click();
            return true;
        }
        return false;
    }
    // Esc and the four movement keys are decided before the dispatcher, which therefore cannot
    // take them over.
    switch (nkeycode) {
    case keys::Esc: form->release(); return true;
    case keys::Home:
    case keys::End:
    case keys::Up:
    case keys::Down: return false;
    default:
        if (dispatcher_)
            return dispatcher_(nkeycode, nshiftaltctrl);
        return run_hot_key(*form, nkeycode);
    }
}

void a_kgrid::keyPressEvent(QKeyEvent *event)
{
    const KeyPress key = keyPressOf(*event);
    if (key.valid()) {
        // A hot key may close the form and destroy this grid. If it is gone, the base handler must
        // not run on it, even when the key was reported as unused.
        const QPointer<a_kgrid> alive(this);
        if (hot_keys(key.code, key.shiftAltCtrl))
            return;
        if (!alive)
            return;
    }
    a_grid::keyPressEvent(event);
}

}  // namespace tav
