#pragma once
// A named view (cursor, work area) over shared rows: its own record pointer,
// its own order and its own filter. Several views may share one store ("use
// again"); each moves independently. Navigation hides deleted rows when the
// view's environment says so (Environment::deleted, the data scope's settings;
// a view outside any scope reads Environment::global()).
//
// BOF and EOF are phantom positions: every field reads its blank value there,
// recno() is the top record's number at BOF and recCount()+1 at EOF, and
// changes to the current record fail.

#include "platform/state/environment.h"
#include "platform/rows/index_tag.h"
#include "platform/rows/row_store.h"
#include "platform/rows/row_view.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace tav {

class DataScope;

enum class SeekMatch { Environment, Prefix, Exact };

class ResultSet {
public:
    // A new cursor with its own empty store.
    ResultSet(const QString &name, const FieldList &fields);
    // A view over an existing store, positioned at the top in natural order.
    ResultSet(const QString &name, std::shared_ptr<RowStore> store);
    static std::shared_ptr<ResultSet> create(const QString &name, const FieldList &fields);

    const QString &name() const { return name_; }
    void setName(const QString &name) { name_ = name; }
    const std::shared_ptr<RowStore> &store() const { return store_; }
    const FieldList &fields() const { return store_->fields(); }
    int fieldCount() const { return store_->fieldCount(); }
    int fieldIndex(const QString &name) const { return store_->fieldIndex(name); }

    void setEnvironment(std::shared_ptr<const Environment> env);
    const Environment &environment() const { return *env_; }
    // The scope that `alias.field` lookups of currentRow() go through (may be null).
    void setScope(const DataScope *scope) { scope_ = scope; }
    const DataScope *scope() const { return scope_; }

    // Position.
    int recCount() const { return store_->rowCount(); }  // deleted rows included
    int recno() const;
    bool bof() const { return bof_; }
    bool eof() const { return eof_ || (!bof_ && liveRow() < 0); }
    bool found() const { return found_; }
    bool isDeleted() const { return liveRow() >= 0 && store_->isDeleted(row_); }
    // Each returns true when it lands on a record.
    bool goTop();
    bool goBottom();
    // GO n: any record, deleted or filtered out included; out of range fails
    // and leaves the pointer where it was.
    bool go(int recno);
    // Moves n visible records in the current order; running off either end
    // stops on the BOF or EOF phantom and returns false.
    bool skip(int n = 1);
    // Is the record visible through the deleted setting and the filter?
    bool isVisible(int recno) const;
    // Record numbers of all visible records in the current order.
    std::vector<int> visibleRecnos() const;

    // Order: 0 is natural (record-number) order, tags count from 1.
    int tagCount() const { return store_->tagCount(); }
    QString tagName(int number) const;  // '' when out of range
    int tagNumber(const QString &name) const { return store_->tagNumber(name); }
    bool setOrder(int tagNumber);
    bool setOrder(const QString &tagName);  // '' is natural order
    // SET ORDER TO TAG x ASCENDING/DESCENDING: the tag read in the given key
    // order whatever direction it was built with; the one-argument forms read
    // it as built.
    bool setOrder(const QString &tagName, bool descending);
    bool orderDescending() const;  // the current order runs from the highest key
    int orderNumber() const;
    QString orderName() const { return tagName(orderNumber()); }
    // INDEX ON ... TAG: builds (or rebuilds) the tag and makes it the order.
    bool index(const IndexTagDefinition &definition);
    bool deleteTag(const QString &name);
    void deleteAllTags();  // DELETE TAG ALL: natural order remains

    // Filter; rows that fail it are skipped by navigation. The pointer stays.
    void setFilter(std::shared_ptr<const RowPredicate> filter) { filter_ = std::move(filter); }
    void clearFilter() { filter_.reset(); }
    const std::shared_ptr<const RowPredicate> &filter() const { return filter_; }

    // SEEK in the current order (or in the tag `tagNumber` without changing the
    // order). Found: the pointer is on the first matching visible record.
    // Not found: on the next key with `near`, else at EOF. Sets found().
    bool seek(const Value &key);  // SeekMatch::Environment and the environment's near
    bool seek(const Value &key, SeekMatch match, bool near, int tagNumber = -1);

    // LOCATE FOR from the top in the current order; continueLocate() goes on
    // from the next record. Not found: EOF. Sets found().
    bool locate(std::shared_ptr<const RowPredicate> condition);
    bool continueLocate();

    // Fields of the current record (blank at BOF/EOF).
    Value value(int column) const;
    std::optional<Value> value(const QString &name) const;
    RowView currentRow() const { return RowView(store_.get(), liveRow(), scope_); }

    // Changes to the current record; false with lastError() at BOF/EOF, for an
    // unknown field, a value that does not fit, or a refused backing.
    bool replace(int column, const Value &value);
    bool replace(const QString &field, const Value &value);
    bool appendBlank();                 // the new record becomes current
    bool append(const Row &values);     // the new record becomes current
    bool deleteRecord();
    bool recall();
    bool zap();
    bool pack();  // the pointer goes to the top
    bool lockRecord();
    void unlockRecord();

    // SCATTER / GATHER: the current record's values (blanks at BOF/EOF), and
    // writing them back in field order.
    Row scatter() const;
    bool gather(const Row &values);
    // A one-row buffer set of the same structure holding the current record.
    std::shared_ptr<ResultSet> scatterToSet(const QString &name) const;
    // GATHER from another set's current record, columns matched by name.
    bool gatherFrom(const ResultSet &buffer);
    // APPEND FROM [FOR condition]: every visible record of `source` in its
    // order that meets `condition` (when given), columns matched by name; -1 on
    // failure (rows appended before it stay).
    int appendFrom(const ResultSet &source, const std::shared_ptr<const RowPredicate> &condition = nullptr);

    // A new empty set of the same structure.
    std::shared_ptr<ResultSet> copyStructure(const QString &name) const;
    // A read-write copy with a store of its own: the visible records in the
    // current order that meet `condition` (when given); no tags, natural order,
    // positioned at the top.
    std::shared_ptr<ResultSet> copy(const QString &name, const std::shared_ptr<const RowPredicate> &condition = nullptr) const;
    // USE AGAIN: another view of the same store, own pointer, natural order.
    std::shared_ptr<ResultSet> again(const QString &name) const;

    const QString &lastError() const { return lastError_; }

private:
    // The current row, -1 at BOF/EOF or when another view's zap or pack took it away.
    int liveRow() const { return row_ < store_->rowCount() ? row_ : -1; }
    bool visibleRow(int row) const;
    const IndexTag *orderTag() const;  // nullptr: natural order
    int sequenceSize(const IndexTag *tag) const;
    // Positions count in the order's direction; a reversed tag is read from its end.
    bool reversed(const IndexTag *tag) const { return tag && direction_ != Direction::AsBuilt && (direction_ == Direction::Descending) != tag->descending(); }
    int rowAt(const IndexTag *tag, int position) const
    {
        if (!tag)
            return position;
        const std::vector<int> &order = tag->order();
        return order[std::size_t(reversed(tag) ? int(order.size()) - 1 - position : position)];
    }
    int positionOfCurrent(const IndexTag *tag, int step) const;
    void moveTo(int row, int position = -1);
    void setEof();
    void setBof();
    void setEmpty();
    bool firstVisibleFrom(int position, int step);
    bool locateFrom(int position);
    void invalidateOrder();
    bool fail(const QString &message);
    bool storeFailed();
    bool needRecord();

    QString name_;
    std::shared_ptr<RowStore> store_;
    std::shared_ptr<const Environment> env_;
    const DataScope *scope_ = nullptr;
    std::shared_ptr<const RowPredicate> filter_;
    std::shared_ptr<const RowPredicate> locateCondition_;
    QString orderName_;  // '' natural order; kept by name so tags may come and go
    enum class Direction : std::uint8_t { AsBuilt, Ascending, Descending };
    Direction direction_ = Direction::AsBuilt;
    int row_ = -1;       // current row index, -1 at BOF/EOF
    bool bof_ = false;
    bool eof_ = false;
    bool found_ = false;
    // Cached tag of the order and place of row_ in it, valid while the
    // store's version is unchanged.
    mutable const IndexTag *tag_ = nullptr;
    mutable std::uint64_t tagVersion_ = ~std::uint64_t(0);
    mutable int position_ = -1;
    mutable int positionRow_ = -1;
    mutable std::uint64_t positionVersion_ = ~std::uint64_t(0);
    QString lastError_;
};

}  // namespace tav
