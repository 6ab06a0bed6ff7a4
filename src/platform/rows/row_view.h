#pragma once
// One row as expressions see it: fields of its own store by index or name, and
// `alias.field` of other sets through the data scope. Cheap to copy; it holds
// no values, only where to read them.

#include "platform/rows/row_store.h"

#include <QString>
#include <optional>

namespace tav {

class DataScope;

class RowView {
public:
    RowView() = default;
    // row -1 is a phantom (BOF/EOF): every field reads its blank value.
    RowView(const RowStore *store, int row, const DataScope *scope = nullptr)
        : store_(store), row_(row), scope_(scope) {}

    const RowStore *store() const { return store_; }
    const DataScope *scope() const { return scope_; }
    int row() const { return row_; }  // 0-based, -1 for a phantom
    bool isPhantom() const { return row_ < 0; }
    int recno() const { return row_ + 1; }  // 0 for a phantom
    bool isDeleted() const { return row_ >= 0 && store_->isDeleted(row_); }

    const FieldList &fields() const { return store_->fields(); }
    int fieldIndex(const QString &name) const { return store_->fieldIndex(name); }
    // The caller keeps 0 <= column < fields().size(): resolve names once, read many.
    Value value(int column) const
    {
        return row_ < 0 ? store_->blankRow()[column] : store_->value(row_, column);
    }
    // The same into `out`, reusing its text buffer: for readers of many rows.
    void read(int column, Value &out) const
    {
        if (row_ < 0)
            out = store_->blankRow()[column];
        else
            store_->read(row_, column, out);
    }
    // nullopt when the store has no such field.
    std::optional<Value> value(const QString &name) const;
    // `alias.field`: the current row of the set open under `alias` in the scope;
    // nullopt when there is no scope, no such alias or no such field.
    std::optional<Value> lookup(const QString &alias, const QString &field) const;

private:
    const RowStore *store_ = nullptr;
    int row_ = -1;
    const DataScope *scope_ = nullptr;
};

}  // namespace tav
