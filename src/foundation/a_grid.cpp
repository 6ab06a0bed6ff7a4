/*
 * Shows a result set as a table through two stacked models: a row model over the set, and a column
 * model on top of it that the view displays. Current row and record pointer are kept in step both
 * ways: followPointer carries the pointer into the view, currentChanged carries a move in the view
 * back to the set, and following_ stops the first from setting off the second. Row colours are
 * worked out at paint time from the host's rec_ker, so the current row and the highlighted row can
 * differ.
 */
#include "foundation/a_grid.h"

#include "foundation/a_form.h"
#include "platform/rows/result_set_model.h"

#include <QHeaderView>
#include <QStyledItemDelegate>

namespace tav {

namespace {

class row_colour_delegate : public QStyledItemDelegate {
public:
    explicit row_colour_delegate(a_grid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto [back, fore] = grid_->rowColours(index.row());
        option->backgroundBrush = back;
        // Highlight gets the row's own colours too, so a selected cell looks like the rest of its
        // row.
        option->palette.setColor(QPalette::Text, fore);
        option->palette.setColor(QPalette::HighlightedText, fore);
        option->palette.setColor(QPalette::Highlight, back);
    }

private:
    a_grid *grid_;
};

}  // namespace

a_grid::a_grid(QWidget *parent) : a_control(parent)
{
    verticalHeader()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setItemDelegate(new row_colour_delegate(this));
}

void a_grid::setResultSet(std::shared_ptr<ResultSet> set)
{
    auto *model = new ResultSetModel(std::move(set), this);
    auto *columns = new grid_column_model(model, this);
    columns->setColumns(columnsFor(*model->resultSet()));
    // Read-only state lives in the view's edit triggers, so a setReadOnly made before there was a
    // set is carried over here.
    const bool readOnly = isReadOnly();
    columns->setReadOnly(readOnly);
    setModel(columns);
    // The view has already switched to the new models; the old column model goes first because it
    // was built on the old row model.
    delete columns_;
    delete model_;
    model_ = model;
    columns_ = columns;
    showCurrentRecord();
}

std::vector<grid_column> a_grid::columnsFor(const ResultSet &set) const
{
    return grid_column_model::allFields(set);
}

ResultSet *a_grid::resultSet() const
{
    return model_ ? model_->resultSet().get() : nullptr;
}

void a_grid::setColumns(std::vector<grid_column> columns)
{
    if (!columns_)
        return;
    columns_->setColumns(columns);
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (columns[c].width > 0)
            setColumnWidth(int(c), columns[c].width);
    showCurrentRecord();
}

void a_grid::setReadOnly(bool readOnly)
{
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
    if (columns_)
        columns_->setReadOnly(readOnly);
}

bool a_grid::isReadOnly() const
{
    return editTriggers() == QAbstractItemView::NoEditTriggers;
}

int a_grid::currentRecno() const
{
    return model_ && currentIndex().isValid() ? model_->recnoAt(currentIndex().row()) : 0;
}

void a_grid::showCurrentRecord()
{
    followPointer(std::max(currentIndex().column(), 0));
}

void a_grid::refresh()
{
    if (!model_)
        return;
    const int column = std::max(currentIndex().column(), 0);
    model_->refresh();
    followPointer(column);
}

void a_grid::followPointer(int column)
{
    ResultSet *set = resultSet();
    if (!set)
        return;
    // At either end of the set, or when the record is not among the rows, row is negative and the
    // grid has no current row.
    const int row = set->eof() || set->bof() ? -1 : model_->rowOfRecno(set->recno());
    following_ = true;
    if (row < 0)
        selectionModel()->clearCurrentIndex();
    else
        setCurrentIndex(columns_->index(row, enterableColumn(std::min(column, columns_->columnCount() - 1))));
    following_ = false;
}

int a_grid::enterableColumn(int column) const
{
    const std::vector<grid_column> &columns = columns_->columns();
    const auto enterable = [&](int c) { return c >= 0 && std::size_t(c) < columns.size() && columns[std::size_t(c)].enterable; };
    if (enterable(column))
        return column;
    for (int c = 0; c < int(columns.size()); ++c)
        if (enterable(c))
            return c;
    return column;
}

void a_grid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    const int recno = current.isValid() ? model_->recnoAt(current.row()) : 0;
    ResultSet *set = resultSet();
    if (!recno || !set)
        return;
    // Following the pointer neither moves it nor signals; a move by the user does both.
    if (following_ || (previous.isValid() && previous.row() == current.row() && set->recno() == recno))
        return;
    // The end flags are tested as well, since a matching record number alone does not prove the
    // pointer stands on the record.
    if (set->recno() != recno || set->eof() || set->bof())
        set->go(recno);
    emit rowChanged(recno);
}

std::pair<QColor, QColor> a_grid::rowColours(int row) const
{
    const colour_scheme &c = colours();
    const control_host *h = host();
    // 0 means no highlighted row, also when the grid has no host.
    const int highlighted = h ? h->rec_ker() : 0;
    if (model_ && highlighted != 0 && model_->recnoAt(row) == highlighted)
        return {c.color_aktiv_b, c.color_aktiv_f};
    return {c.color_read_b, c.color_read_f};
}

void a_grid::creation()
{
    setFont(colours().font());
    // Cells are painted on the viewport, so that is what must be updated when rec_ker changes.
    if (auto *form = dynamic_cast<a_form *>(host()))
        connect(form, &a_form::rec_kerChanged, viewport(), qOverload<>(&QWidget::update));
}

}  // namespace tav
