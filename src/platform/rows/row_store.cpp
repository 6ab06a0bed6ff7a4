/*
 * Holds a table's rows in memory with their deleted marks and index tags, and keeps an optional
 * backing in step. Appending or replacing a row follows one pattern: fit the values, alter the
 * rows and tags, raise version_, then ask the candidate tags and the backing hook; a refusal puts
 * the old state back and sets lastError(). Bulk loading skips the fitting, the key check and the
 * hook. Rows, marks and tags share one row numbering, so code that adds or drops rows must update
 * all three.
 */
#include "platform/rows/row_store.h"

#include <algorithm>
#include <utility>

namespace tav {

// rows_ takes its column count from fields_, not from the moved-from parameter; this works because
// the class declares fields_ before rows_.
RowStore::RowStore(FieldList fields) : fields_(std::move(fields)), rows_(int(fields_.size()))
{
    blankRow_.reserve(fields_.size());
    for (const Field &f : fields_)
        blankRow_.append(Value::blank(f.type, f.width));
}

RowStore::~RowStore() = default;

bool RowStore::fail(const QString &message)
{
    lastError_ = message;
    return false;
}

// Returns false like fail(), so "hook() || backingFailed()" records the reason and still counts as
// a failure.
bool RowStore::backingFailed()
{
    const QString why = backing_->lastError();
    return fail(why.isEmpty() ? QStringLiteral("A tábla módosítása nem sikerült.") : why);
}

bool RowStore::checkRecno(int recno)
{
    if (recno >= 1 && recno <= rowCount())
        return true;
    return fail(QStringLiteral("Érvénytelen rekordszám: %1").arg(recno));
}

bool RowStore::fitValue(int column, const Value &value, Value &out)
{
    const Field &f = fields_[column];
    std::optional<Value> fitted = fitToField(f, value);
    if (!fitted) {
        if (value.isNull())
            return fail(QStringLiteral("A(z) %1 mező nem fogad el .NULL. értéket.").arg(f.name));
        return fail(QStringLiteral("Adattípus-eltérés a(z) %1 mezőben.").arg(f.name));
    }
    out = std::move(*fitted);
    return true;
}

// Must run after the tags have taken in the row, since it asks each candidate tag whether that
// row's key now occurs twice.
bool RowStore::keysAccepted(int index)
{
    for (const auto &tag : tags_)
        if (tag->definition().candidate && tag->hasDuplicate(index))
            return fail(QStringLiteral("Az index egyedisége sérül: %1").arg(tag->name()));
    return true;
}

void RowStore::tagsRowChanged(int index)
{
    for (const auto &tag : tags_)
        tag->rowChanged(*this, index);
}

void RowStore::tagsRebuild()
{
    for (const auto &tag : tags_)
        tag->rebuild(*this);
}

int RowStore::appendBlank()
{
    return append(Row());
}

int RowStore::append(const Row &values)
{
    if (values.size() > fieldCount()) {
        fail(QStringLiteral("Több érték (%1), mint mező (%2).").arg(values.size()).arg(fieldCount()));
        return 0;
    }
    // Starting from the blank row fills short input: with 5 fields and 3 values, the last 2
    // columns stay blank. All values are fitted before anything is stored, so a misfit needs no
    // undoing.
    Row row = blankRow_;
    for (int c = 0; c < values.size(); ++c)
        if (!fitValue(c, values[c], row[c]))
            return 0;
    // The hook may add rows through appendLoaded(), so the new index is taken only after it. With
    // 10 rows and 2 more loaded here, the new row gets index 12 and record number 13.
    if (backing_)
        backing_->aboutToAppend(*this);
    const int index = rowCount();
    rows_.append(row);
    deleted_.push_back(0);
    for (const auto &tag : tags_)
        tag->rowAppended(*this, index);
    ++version_;
    // The key check stands first so that a duplicate is refused before the backing hears of the
    // row. Without a backing, the key check alone decides.
    const bool ok = keysAccepted(index) && (!backing_ || backing_->appended(*this, index + 1) || backingFailed());
    if (!ok) {
        // Only the new row comes off; rows loaded by aboutToAppend() stay. The tags already
        // contain the new row, so they are rebuilt from what remains, and version_ grows again
        // rather than going back, so no number stands for two different states.
        rows_.removeLast();
        deleted_.pop_back();
        tagsRebuild();
        ++version_;
        return 0;
    }
    return index + 1;
}

void RowStore::appendLoaded(Row &&values, bool deleted)
{
    appendLoaded(std::as_const(values), deleted);
}

void RowStore::appendLoaded(const Row &values, bool deleted)
{
    const int index = rowCount();
    // Only a short row is copied for padding; a full one is stored straight from the caller's
    // object.
    if (values.size() < fieldCount()) {
        Row padded = values;
        for (int c = int(values.size()); c < fieldCount(); ++c)
            padded.append(blankRow_[c]);
        rows_.append(padded);
    } else {
        rows_.append(values);
    }
    deleted_.push_back(deleted ? 1 : 0);
    for (const auto &tag : tags_)
        tag->rowAppended(*this, index);
    ++version_;
}

void RowStore::reserve(int rows)
{
    rows_.reserve(rows);
    deleted_.reserve(std::size_t(rows));
}

bool RowStore::changeRow(int index, Row &&row)
{
    // A copy, so it keeps the old values for the undo below after set() has overwritten the row.
    const Row old = rows_.row(index);
    rows_.set(index, row);
    tagsRowChanged(index);
    ++version_;
    const bool ok = keysAccepted(index) && (!backing_ || backing_->replaced(*this, index + 1) || backingFailed());
    if (!ok) {
        // The row count has not changed, so updating the tags for this one row is enough here,
        // where append() has to rebuild them.
        rows_.set(index, old);
        tagsRowChanged(index);
        ++version_;
        return false;
    }
    return true;
}

bool RowStore::replace(int recno, int column, const Value &value)
{
    return replaceColumns(recno, {column}, {value});
}

bool RowStore::replaceRow(int recno, const Row &values)
{
    if (values.size() != fieldCount())
        return fail(QStringLiteral("A sor %1 értéket tartalmaz, a táblának %2 mezője van.").arg(values.size()).arg(fieldCount()));
    QList<int> columns(fieldCount());
    for (int c = 0; c < fieldCount(); ++c)
        columns[c] = c;
    return replaceColumns(recno, columns, values);
}

bool RowStore::replaceColumns(int recno, const QList<int> &columns, const Row &values)
{
    if (!checkRecno(recno))
        return false;
    if (columns.size() != values.size())
        return fail(QStringLiteral("A mezők és az értékek száma eltér."));
    // Values are fitted into a copy, so a misfit in the third column leaves the first two
    // untouched in the store. changeRow() then stores the whole record with one backing call. If a
    // column is listed twice, its later value wins.
    Row row = rows_.row(recno - 1);
    for (int i = 0; i < columns.size(); ++i) {
        const int c = columns[i];
        if (c < 0 || c >= fieldCount())
            return fail(QStringLiteral("Nincs %1. mező.").arg(c + 1));
        if (!fitValue(c, values[i], row[c]))
            return false;
    }
    return changeRow(recno - 1, std::move(row));
}

bool RowStore::setDeleted(int recno, bool deleted)
{
    if (!checkRecno(recno))
        return false;
    char &mark = deleted_[std::size_t(recno - 1)];
    const char old = mark;
    mark = deleted ? 1 : 0;
    ++version_;
    // The hook is called only for a real change: deleting a record that is already deleted
    // succeeds without it.
    if (backing_ && old != mark && !backing_->deletedMarkChanged(*this, recno)) {
        mark = old;
        return backingFailed();
    }
    return true;
}

bool RowStore::zap()
{
    // Swapping with empty containers clears the store and at the same time keeps the old rows and
    // marks for the undo.
    PackedRows oldRows(fieldCount());
    std::vector<char> oldDeleted;
    std::swap(oldRows, rows_);
    oldDeleted.swap(deleted_);
    for (const auto &tag : tags_)
        tag->clear();
    ++version_;
    if (backing_ && !backing_->zapped(*this)) {
        std::swap(rows_, oldRows);
        deleted_.swap(oldDeleted);
        tagsRebuild();
        return backingFailed();
    }
    return true;
}

bool RowStore::pack()
{
    PackedRows kept(fieldCount());
    // Kept rows close up: with record 2 of 4 deleted, records 3 and 4 become 2 and 3. That shift
    // is why the tags are rebuilt below.
    for (int i = 0; i < rows_.size(); ++i)
        if (!deleted_[std::size_t(i)])
            kept.append(rows_.row(i));
    std::vector<char> marks(std::size_t(kept.size()), 0);
    // After the two swaps, kept and marks hold the old rows and marks, ready to be swapped back if
    // the backing refuses.
    std::swap(rows_, kept);
    deleted_.swap(marks);
    tagsRebuild();
    ++version_;
    if (backing_ && !backing_->packed(*this)) {
        std::swap(rows_, kept);
        deleted_.swap(marks);
        tagsRebuild();
        return backingFailed();
    }
    return true;
}

IndexTag *RowStore::tag(int number)
{
    return number >= 1 && number <= tagCount() ? tags_[std::size_t(number - 1)].get() : nullptr;
}

const IndexTag *RowStore::tag(int number) const
{
    return number >= 1 && number <= tagCount() ? tags_[std::size_t(number - 1)].get() : nullptr;
}

int RowStore::tagNumber(const QString &name) const
{
    for (std::size_t i = 0; i < tags_.size(); ++i)
        if (tags_[i]->name().compare(name, Qt::CaseInsensitive) == 0)
            return int(i) + 1;
    return 0;
}

bool RowStore::addTag(const IndexTagDefinition &definition)
{
    if (definition.name.trimmed().isEmpty())
        return fail(QStringLiteral("Az indexcímke neve üres."));
    if (!definition.key)
        return fail(QStringLiteral("Az indexcímkének (%1) nincs kulcskifejezése.").arg(definition.name));
    // Built apart from tags_, so a duplicate key leaves an existing tag of the same name in place.
    auto tag = std::make_unique<IndexTag>(definition);
    tag->rebuild(*this);
    if (definition.candidate && tag->hasAnyDuplicate())
        return fail(QStringLiteral("Az index egyedisége sérül: %1").arg(definition.name));
    ++version_;
    // A tag of the same name is replaced in its slot and keeps its number; a new one goes to the
    // end.
    if (const int n = tagNumber(definition.name))
        tags_[std::size_t(n - 1)] = std::move(tag);
    else
        tags_.push_back(std::move(tag));
    return true;
}

bool RowStore::removeTag(const QString &name)
{
    const int n = tagNumber(name);
    if (!n)
        return fail(QStringLiteral("Nincs ilyen indexcímke: %1").arg(name));
    // Later tags move down by one: after tag 2 of 3 is removed, the former tag 3 is number 2.
    tags_.erase(tags_.begin() + (n - 1));
    ++version_;
    return true;
}

void RowStore::removeAllTags()
{
    tags_.clear();
    ++version_;
}

bool RowStore::lockRecord(int recno)
{
    if (!checkRecno(recno))
        return false;
    if (backing_ && !backing_->lockRecord(recno))
        return backingFailed();
    return true;
}

void RowStore::unlockRecord(int recno)
{
    if (backing_)
        backing_->unlockRecord(recno);
}

bool RowStore::lockTable()
{
    if (backing_ && !backing_->lockTable())
        return backingFailed();
    return true;
}

void RowStore::unlockTable()
{
    if (backing_)
        backing_->unlockTable();
}

}  // namespace tav
