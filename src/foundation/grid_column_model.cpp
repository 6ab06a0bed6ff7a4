/*
 * Presents chosen fields of a result set as grid columns with their own order, captions, masks and
 * icons. Rows pass through unchanged; only columns are translated, through fieldOf_, which
 * setColumns fills in step with columns_ and icons_. Cell values and flags come from the source
 * model, except where a mask, the read-only switch or a column's enterable setting overrides them.
 */
#include "foundation/grid_column_model.h"

#include "platform/expr/expr_format.h"

namespace tav {

grid_column_model::grid_column_model(ResultSetModel *source, QObject *parent)
    : QAbstractProxyModel(parent), source_(source)
{
    QAbstractProxyModel::setSourceModel(source);
    // Source resets are passed on as a begin and end pair, so views drop their indexes before the
    // rows change.
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, &grid_column_model::beginResetModel);
    connect(source, &QAbstractItemModel::modelReset, this, &grid_column_model::endResetModel);
    connect(source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                // Source columns may appear here in another order, more than once or not at all,
                // so the whole width of the changed rows is reported. Without columns there is no
                // valid index to report.
                if (!columns_.empty())
                    emit dataChanged(index(from.row(), 0), index(to.row(), columnCount() - 1), roles);
            });
    setColumns(allFields(*source->resultSet()));
}

std::vector<grid_column> grid_column_model::allFields(const ResultSet &set)
{
    std::vector<grid_column> columns;
    for (const Field &f : set.fields())
        columns.push_back({f.name, f.name, 0, {}});
    return columns;
}

void grid_column_model::setColumns(std::vector<grid_column> columns)
{
    beginResetModel();
    columns_ = std::move(columns);
    fieldOf_.clear();
    const ResultSet &set = *source_->resultSet();
    // A qualified name loses everything up to its last dot, so 'alias.field' is looked up as
    // 'field'; without a dot the name is used whole.
    for (const grid_column &c : columns_)
        fieldOf_.push_back(set.fieldIndex(c.field.mid(c.field.lastIndexOf(u'.') + 1)));
    // Header icons are cleared with each new set of columns, so they have to be set after this
    // call.
    icons_.assign(columns_.size(), QIcon());
    endResetModel();
}

int grid_column_model::fieldColumn(int column) const
{
    // -1 stands for a column out of range; callers treat a negative result as a column with no
    // field behind it.
    return column >= 0 && std::size_t(column) < fieldOf_.size() ? fieldOf_[std::size_t(column)] : -1;
}

void grid_column_model::setCaption(int column, const QString &caption)
{
    if (column < 0 || std::size_t(column) >= columns_.size())
        return;
    columns_[std::size_t(column)].caption = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void grid_column_model::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
}

void grid_column_model::setHeaderIcon(int column, const QIcon &icon)
{
    if (column < 0 || std::size_t(column) >= icons_.size())
        return;
    icons_[std::size_t(column)] = icon;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QModelIndex grid_column_model::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex grid_column_model::parent(const QModelIndex &) const
{
    return {};
}

int grid_column_model::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : source_->rowCount();
}

int grid_column_model::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QModelIndex grid_column_model::mapToSource(const QModelIndex &proxyIndex) const
{
    const int field = proxyIndex.isValid() ? fieldColumn(proxyIndex.column()) : -1;
    // The row is handed over as it is, since this model neither sorts nor filters.
    return field < 0 ? QModelIndex() : source_->index(proxyIndex.row(), field);
}

QModelIndex grid_column_model::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    // When two columns show the same field, the first one is the answer.
    for (std::size_t c = 0; c < fieldOf_.size(); ++c)
        if (fieldOf_[c] == sourceIndex.column())
            return index(sourceIndex.row(), int(c));
    return {};
}

QVariant grid_column_model::data(const QModelIndex &index, int role) const
{
    const int field = index.isValid() ? fieldColumn(index.column()) : -1;
    if (field < 0)
        return {};
    const QString &mask = columns_[std::size_t(index.column())].mask;
    // The mask affects the displayed text only; other roles, editing included, get the source's
    // own data.
    if (role == Qt::DisplayRole && !mask.isEmpty()) {
        const int recno = source_->recnoAt(index.row());
        const ResultSet &set = *source_->resultSet();
        // Record numbers start at 1 and store rows at 0, so record 5 is read from row 4. A record
        // number of 0 or past the end shows an empty cell.
        if (!recno || recno > set.recCount())
            return {};
        return transformValue(set.store()->value(recno - 1, field), mask);
    }
    return source_->data(mapToSource(index), role);
}

QVariant grid_column_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers belong to the source, because the rows are the same.
    if (orientation != Qt::Horizontal)
        return source_->headerData(section, orientation, role);
    if (section < 0 || section >= columnCount())
        return {};
    const grid_column &c = columns_[std::size_t(section)];
    if (role == Qt::DisplayRole)
        return c.caption.isEmpty() ? c.field : c.caption;
    if (role == Qt::DecorationRole && !icons_[std::size_t(section)].isNull())
        return icons_[std::size_t(section)];
    return {};
}

Qt::ItemFlags grid_column_model::flags(const QModelIndex &index) const
{
    const QModelIndex source = mapToSource(index);
    // A cell with no field behind it can still be selected, but not edited.
    if (!source.isValid())
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    Qt::ItemFlags f = source_->flags(source);
    // Read-only can only take editing away; it never makes a cell editable that the source
    // refuses.
    if (readOnly_)
        f &= ~Qt::ItemIsEditable;
    // A view neither clicks nor moves onto a cell that is not enabled.
    if (!columns_[std::size_t(index.column())].enterable)
        f &= ~(Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsSelectable);
    return f;
}

}  // namespace tav
