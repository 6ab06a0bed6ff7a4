#pragma once
// The shared rows of a table or cursor: what every view (work area) of it reads.
// Record numbers are 1-based and stable until pack or zap (recno = row index + 1);
// the row count includes deleted rows. Index tags live here and follow every change.

#include "platform/value/field.h"
#include "platform/value/field_fit.h"
#include "platform/rows/index_tag.h"
#include "platform/rows/packed_rows.h"
#include "platform/value/value.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tav {

class RowStore;

// Persistence and locking of a store that is a local table file. The store calls
// the change hooks after it has changed its rows; a hook that returns false makes
// the store undo that change (the in-memory rows never run ahead of the file).
// A pure in-memory cursor has no backing: every lock succeeds.
class RowStoreBacking {
public:
    virtual ~RowStoreBacking() = default;

    // Before a new record's number is chosen: a backing that other programs
    // share may load the records they appended meanwhile (appendLoaded).
    virtual void aboutToAppend(RowStore &) {}
    virtual bool appended(const RowStore &store, int recno) = 0;
    // One call per record, after all of its fields are replaced.
    virtual bool replaced(const RowStore &store, int recno) = 0;
    virtual bool deletedMarkChanged(const RowStore &store, int recno) = 0;
    virtual bool zapped(const RowStore &store) = 0;
    virtual bool packed(const RowStore &store) = 0;

    virtual bool lockRecord(int recno) = 0;
    virtual void unlockRecord(int recno) = 0;
    virtual bool lockTable() = 0;
    virtual void unlockTable() = 0;

    // Why the last hook failed, for the user (Hungarian).
    virtual QString lastError() const { return {}; }
};

class RowStore {
public:
    explicit RowStore(FieldList fields);
    RowStore(const RowStore &) = delete;
    RowStore &operator=(const RowStore &) = delete;
    ~RowStore();

    const FieldList &fields() const { return fields_; }
    int fieldCount() const { return int(fields_.size()); }
    int fieldIndex(const QString &name) const { return tav::fieldIndex(fields_, name); }
    // The blank value of each field, what BOF/EOF and APPEND BLANK read.
    const Row &blankRow() const { return blankRow_; }

    int rowCount() const { return rows_.size(); }  // deleted rows included
    // 0-based row access; the caller keeps 0 <= index < rowCount(). The rows
    // are kept packed, so these give copies.
    Row row(int index) const { return rows_.row(index); }
    Value value(int index, int column) const { return rows_.value(index, column); }
    // The same into `out`, reusing its text buffer: for readers of many rows.
    void read(int index, int column, Value &out) const { rows_.read(index, column, out); }
    // A text's bytes in code page 1250, without decoding them (see PackedRows).
    bool codePageText(int index, int column, QByteArrayView *bytes) const { return rows_.codePageText(index, column, bytes); }
    bool isDeleted(int index) const { return deleted_[std::size_t(index)] != 0; }

    // Changes; record numbers are 1-based. Values are fitted to their field
    // (fitToField); a value that does not fit fails the change and leaves the rows as they were.
    // Each returns false with lastError() set on failure.
    int appendBlank();                                    // new recno, 0 on failure
    int append(const Row &values);                        // short rows are filled with blanks
    // Bulk load by a reader that already produced values of the field types
    // (the database fetch, the table-file reader): no fitting, no backing call.
    void appendLoaded(Row &&values, bool deleted = false);
    void appendLoaded(const Row &values, bool deleted = false);  // `values` may be refilled for the next row
    void reserve(int rows);
    bool replace(int recno, int column, const Value &value);
    bool replaceRow(int recno, const Row &values);        // every column
    // Several columns of one record in one backing call; columns[i] gets values[i].
    bool replaceColumns(int recno, const QList<int> &columns, const Row &values);
    bool setDeleted(int recno, bool deleted);
    bool zap();
    bool pack();  // drops deleted rows; record numbers close up

    // Index tags, numbered from 1 in creation order.
    int tagCount() const { return int(tags_.size()); }
    IndexTag *tag(int number);                // nullptr when out of range
    const IndexTag *tag(int number) const;
    int tagNumber(const QString &name) const;  // 0 when there is none (case-insensitive)
    // Builds the tag over all rows; a tag of the same name is replaced. Fails
    // (no tag added) when a candidate tag finds a duplicate key.
    bool addTag(const IndexTagDefinition &definition);
    bool removeTag(const QString &name);
    void removeAllTags();

    void setBacking(std::shared_ptr<RowStoreBacking> backing) { backing_ = std::move(backing); }
    RowStoreBacking *backing() const { return backing_.get(); }
    bool lockRecord(int recno);
    void unlockRecord(int recno);
    bool lockTable();
    void unlockTable();

    // Grows on every change of rows, marks or tags; views use it to keep cached positions.
    std::uint64_t version() const { return version_; }
    const QString &lastError() const { return lastError_; }

private:
    bool checkRecno(int recno);
    bool fitValue(int column, const Value &value, Value &out);
    bool changeRow(int index, Row &&row);
    bool keysAccepted(int index);
    void tagsRowChanged(int index);
    void tagsRebuild();
    bool fail(const QString &message);
    bool backingFailed();

    FieldList fields_;
    Row blankRow_;
    PackedRows rows_;
    std::vector<char> deleted_;
    std::vector<std::unique_ptr<IndexTag>> tags_;
    std::shared_ptr<RowStoreBacking> backing_;
    std::uint64_t version_ = 0;
    QString lastError_;
};

}  // namespace tav
