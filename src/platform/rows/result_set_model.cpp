/*
 * Presents a result set to Qt views through a list of record numbers taken at construction and
 * again in refresh(). A view row is an index into that list, so reads and edits first turn the row
 * into a record number and then go to the live set. Edits arrive as text, are parsed by the
 * field's type and are written through the set, which moves to the edited record first.
 */
#include "platform/rows/result_set_model.h"

#include <optional>

namespace tav {

namespace {

std::optional<bool> logicalFromText(const QString &text)
{
    // Trimming and upper-casing let ' .t. ' and 'y' count as true. Text in neither list, blank
    // text included, gives nullopt, and setData() then refuses the edit.
    const QString t = text.trimmed().toUpper();
    if (t == u".T." || t == u"T" || t == u"I" || t == u"Y")
        return true;
    if (t == u".F." || t == u"F" || t == u"H" || t == u"N")
        return false;
    return std::nullopt;
}

// The value that an edited cell's text stands for in a field of that type.
std::optional<Value> valueFromText(const Field &f, const QString &text)
{
    switch (f.type) {
    case Type::Character: return Value::character(text);
    case Type::Memo: return Value::memo(text);
    case Type::Logical: {
        const auto b = logicalFromText(text);
        return b ? std::optional(Value::logical(*b)) : std::nullopt;
    }
    case Type::Numeric:
    case Type::Float:
    case Type::Integer:
    case Type::Currency: {
        // Blank text stands for 0; other text must parse as a decimal or the edit is refused.
        const auto d = Decimal::parse(text.trimmed().isEmpty() ? QStringLiteral("0") : text.trimmed());
        return d ? std::optional(Value::number(*d)) : std::nullopt;
    }
    case Type::Date: {
        // Blank text clears the date. It is tested first because an empty result from parse()
        // below means unreadable text and refuses the edit.
        if (text.trimmed().isEmpty())
            return Value::date(Date());
        const Date d = Date::parse(text.trimmed());
        return d.isEmpty() ? std::nullopt : std::optional(Value::date(d));
    }
    case Type::DateTime: {
        if (text.trimmed().isEmpty())
            return Value::dateTime(DateTime());
        const DateTime t = DateTime::parse(text.trimmed());
        return t.isEmpty() ? std::nullopt : std::optional(Value::dateTime(t));
    }
    case Type::Null:
    case Type::General:
    case Type::Blob: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

ResultSetModel::ResultSetModel(std::shared_ptr<ResultSet> set, QObject *parent)
    : QAbstractTableModel(parent), set_(std::move(set)), recnos_(set_->visibleRecnos())
{
}

void ResultSetModel::refresh()
{
    // The list may change only between these two calls: they make attached views drop their old
    // indexes and read the row count again.
    beginResetModel();
    recnos_ = set_->visibleRecnos();
    endResetModel();
}

int ResultSetModel::recnoAt(int row) const
{
    // 0 can mean "no record" because record numbers start at 1; callers test it as false.
    return row >= 0 && std::size_t(row) < recnos_.size() ? recnos_[std::size_t(row)] : 0;
}

int ResultSetModel::rowOfRecno(int recno) const
{
    // A plain scan, since under an index order the record numbers need not ascend.
    for (std::size_t i = 0; i < recnos_.size(); ++i)
        if (recnos_[i] == recno)
            return int(i);
    return -1;
}

int ResultSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(recnos_.size());
}

int ResultSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : set_->fieldCount();
}

QVariant ResultSetModel::data(const QModelIndex &index, int role) const
{
    const int recno = recnoAt(index.row());
    if (!recno || index.column() < 0 || index.column() >= set_->fieldCount())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // The row may have gone since the snapshot (zap or pack through another view).
    if (recno > set_->recCount())
        return {};
    // Record numbers are 1-based and store rows 0-based: record 5 is read at index 4.
    return set_->store()->value(recno - 1, index.column()).toDisplayString();
}

QVariant ResultSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < set_->fieldCount() ? QVariant(set_->fields()[section].name) : QVariant();
    // The row header is the record number, not the position: with records 2 and 5 visible, the
    // second row is headed 5.
    return recnoAt(section);
}

Qt::ItemFlags ResultSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const Type t = set_->fields()[index.column()].type;
    if (t != Type::General && t != Type::Blob)
        f |= Qt::ItemIsEditable;
    return f;
}

bool ResultSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int recno = recnoAt(index.row());
    if (role != Qt::EditRole || !recno || recno > set_->recCount() || index.column() < 0 ||
        index.column() >= set_->fieldCount())
        return false;
    const std::optional<Value> v = valueFromText(set_->fields()[index.column()], value.toString());
    if (!v)
        return false;
    // Editing a cell makes its record current, as moving in a grid does.
    const bool ok = set_->go(recno) && set_->replace(index.column(), *v);
    if (ok)
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return ok;
}

}  // namespace tav
