/*
 * Reads fields by name, either from the view's own row or through the scope from another set, and
 * gives nullopt when a step of the search finds nothing.
 */
#include "platform/rows/row_view.h"

#include "platform/rows/data_scope.h"

namespace tav {

std::optional<Value> RowView::value(const QString &name) const
{
    const int column = fieldIndex(name);
    if (column < 0)
        return std::nullopt;
    return value(column);
}

std::optional<Value> RowView::lookup(const QString &alias, const QString &field) const
{
    if (!scope_)
        return std::nullopt;
    const std::shared_ptr<ResultSet> set = scope_->set(alias);
    if (!set)
        return std::nullopt;
    return set->value(field);
}

}  // namespace tav
