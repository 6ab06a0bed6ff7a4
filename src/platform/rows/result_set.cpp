/*
 * Moves a record pointer over the rows of a shared store, in natural or tag order, and passes
 * reads and changes for the current record on to that store. Movement runs over positions:
 * orderTag() resolves the order, sequenceSize() bounds it, rowAt() turns a position into a row and
 * visibleRow() decides whether the pointer may stop there. The pointer, its flags, the order, the
 * filter and the last error belong to the view, while rows, tags and deletion marks live in the
 * store. The tag and the position found last are cached against the store's version. Row indexes
 * count from 0 inside, record numbers from 1 at the interface.
 */
#include "platform/rows/result_set.h"

#include <cstdlib>

namespace tav {

ResultSet::ResultSet(const QString &name, const FieldList &fields)
    : ResultSet(name, std::make_shared<RowStore>(fields))
{
}

ResultSet::ResultSet(const QString &name, std::shared_ptr<RowStore> store)
    : name_(name), store_(std::move(store)), env_(Environment::global())
{
    // Needs store_ and env_ already set, since visibility is tested here. On a store without rows
    // it leaves both bof_ and eof_ set.
    goTop();
}

std::shared_ptr<ResultSet> ResultSet::create(const QString &name, const FieldList &fields)
{
    return std::make_shared<ResultSet>(name, fields);
}

void ResultSet::setEnvironment(std::shared_ptr<const Environment> env)
{
    // A null environment falls back to the global one, so env_ can be read elsewhere without a
    // null check. The pointer stays, even on a row that the new settings hide.
    env_ = env ? std::move(env) : Environment::global();
}

bool ResultSet::fail(const QString &message)
{
    lastError_ = message;
    return false;
}

// Copies the store's message into this view and returns false, so a caller can write `store call
// || storeFailed()` and return the result.
bool ResultSet::storeFailed()
{
    return fail(store_->lastError());
}

// Asks liveRow() and not row_, because another view of the store may have shortened it since this
// pointer was set. Callers use row_ + 1 only after this has passed.
bool ResultSet::needRecord()
{
    if (liveRow() >= 0)
        return true;
    return fail(QStringLiteral("Nincs aktuális rekord (a tábla elején vagy végén állunk)."));
}

// ---- position -------------------------------------------------------------

bool ResultSet::visibleRow(int row) const
{
    // The deletion mark is tested first, so the filter does not run on a row that is hidden
    // anyway.
    if (env_->deleted && store_->isDeleted(row))
        return false;
    return !filter_ || filter_->test(RowView(store_.get(), row, scope_));
}

bool ResultSet::isVisible(int recno) const
{
    return recno >= 1 && recno <= recCount() && visibleRow(recno - 1);
}

const IndexTag *ResultSet::orderTag() const
{
    // The order is remembered by name and looked up again once the store's version moves on, so a
    // tag pointer from before a change is not reused.
    if (tagVersion_ != store_->version()) {
        tag_ = orderName_.isEmpty() ? nullptr : store_->tag(store_->tagNumber(orderName_));
        tagVersion_ = store_->version();
    }
    return tag_;
}

int ResultSet::sequenceSize(const IndexTag *tag) const
{
    return tag ? int(tag->order().size()) : store_->rowCount();
}

void ResultSet::invalidateOrder()
{
    // The all-ones value marks both caches as unset. The position has to go with the tag, because
    // the same row stands elsewhere under another tag or direction.
    tagVersion_ = ~std::uint64_t(0);
    positionVersion_ = ~std::uint64_t(0);
}

// Gives the current row's place, counted in the order's direction. For a row the tag leaves out,
// `step` picks the side, so that adding `step` to the result reaches the right neighbour. With an
// insertion point of 2, forward gives 1 and the next stop is 2; backward gives 2 and the next stop
// is 1.
int ResultSet::positionOfCurrent(const IndexTag *tag, int step) const
{
    const int row = liveRow();
    if (!tag)
        return row;
    if (positionVersion_ == store_->version() && positionRow_ == row)
        return position_;
    const int size = int(tag->order().size());
    const bool back = reversed(tag);
    int p = tag->positionOf(row);
    if (p >= 0) {
        if (back)
            p = size - 1 - p;
        position_ = p;
        positionRow_ = row;
        positionVersion_ = store_->version();
        return p;
    }
    // A record the tag leaves out (FOR condition, repeated unique key): its
    // neighbours are the entries around the place its key would take.
    const int at = tag->insertionPoint(row);
    // The same mirrored for a reversed tag. With 5 entries and insertion point 2, forward gives 2,
    // so the next position is 3, which is tag entry 1, the neighbour below.
    if (back)
        return step > 0 ? size - at - 1 : size - at;
    return step > 0 ? at - 1 : at;
}

// Without a position the cache keeps its old row number, and positionOfCurrent() notices the
// mismatch and searches the tag when the place is next needed.
void ResultSet::moveTo(int row, int position)
{
    row_ = row;
    bof_ = eof_ = false;
    if (position >= 0) {
        position_ = position;
        positionRow_ = row;
        positionVersion_ = store_->version();
    }
}

void ResultSet::setEof()
{
    row_ = -1;
    eof_ = true;
    bof_ = false;
}

void ResultSet::setBof()
{
    row_ = -1;
    bof_ = true;
    eof_ = false;
}

// Both flags together mean that no visible row was found. skip() then fails in either direction,
// and recno() gives recCount() + 1 as at EOF.
void ResultSet::setEmpty()
{
    row_ = -1;
    bof_ = eof_ = true;
}

int ResultSet::recno() const
{
    if (liveRow() >= 0)
        return row_ + 1;
    // Only a plain BOF looks for the top record. If no row is visible any more, the scan falls
    // through to the EOF number.
    if (bof_ && !eof_) {
        const IndexTag *tag = orderTag();
        const int size = sequenceSize(tag);
        for (int p = 0; p < size; ++p)
            if (visibleRow(rowAt(tag, p)))
                return rowAt(tag, p) + 1;
    }
    return recCount() + 1;
}

// Tries positions from `position` on in the direction of `step`. An empty sequence makes
// goBottom() start at -1, so the loop is not entered and the view becomes empty.
bool ResultSet::firstVisibleFrom(int position, int step)
{
    const IndexTag *tag = orderTag();
    const int size = sequenceSize(tag);
    for (int p = position; p >= 0 && p < size; p += step) {
        const int row = rowAt(tag, p);
        if (visibleRow(row)) {
            moveTo(row, tag ? p : -1);
            return true;
        }
    }
    setEmpty();
    return false;
}

bool ResultSet::goTop()
{
    return firstVisibleFrom(0, 1);
}

bool ResultSet::goBottom()
{
    return firstVisibleFrom(sequenceSize(orderTag()) - 1, -1);
}

bool ResultSet::go(int recno)
{
    if (recno < 1 || recno > recCount())
        return fail(QStringLiteral("Érvénytelen rekordszám: %1").arg(recno));
    // No position is passed on, as the row's place in the order is not known here; a later skip()
    // works it out.
    moveTo(recno - 1);
    return true;
}

bool ResultSet::skip(int n)
{
    // Does not move, only tells whether the pointer is on a record.
    if (n == 0)
        return liveRow() >= 0;
    const int step = n > 0 ? 1 : -1;
    if (step > 0 && eof())
        return fail(QStringLiteral("A tábla végén vagyunk."));
    if (step < 0 && bof_)
        return fail(QStringLiteral("A tábla elején vagyunk."));
    const IndexTag *tag = orderTag();
    const int size = sequenceSize(tag);
    // The phantoms stand one place outside the sequence: BOF at -1, EOF at `size`. With 5 entries,
    // skip(-1) from EOF starts at 5 and tries 4 first.
    int position = bof_ ? -1 : liveRow() < 0 ? size : positionOfCurrent(tag, step);
    // Widened before the absolute value is taken, because the magnitude of the lowest int does not
    // fit in an int.
    long long remaining = std::llabs(static_cast<long long>(n));
    while (remaining > 0) {
        position += step;
        if (position < 0) {
            setBof();
            return false;
        }
        if (position >= size) {
            setEof();
            return false;
        }
        // Hidden rows are passed over without being counted, so n counts visible records only.
        if (visibleRow(rowAt(tag, position)))
            --remaining;
    }
    moveTo(rowAt(tag, position), tag ? position : -1);
    return true;
}

std::vector<int> ResultSet::visibleRecnos() const
{
    const IndexTag *tag = orderTag();
    const int size = sequenceSize(tag);
    std::vector<int> recnos;
    recnos.reserve(std::size_t(size));
    for (int p = 0; p < size; ++p) {
        const int row = rowAt(tag, p);
        if (visibleRow(row))
            recnos.push_back(row + 1);
    }
    return recnos;
}

// ---- order ----------------------------------------------------------------

QString ResultSet::tagName(int number) const
{
    const IndexTag *tag = store_->tag(number);
    return tag ? tag->name() : QString();
}

int ResultSet::orderNumber() const
{
    return orderTag() ? store_->tagNumber(orderName_) : 0;
}

bool ResultSet::setOrder(int tagNumber)
{
    direction_ = Direction::AsBuilt;
    if (tagNumber == 0) {
        orderName_.clear();
    } else {
        const IndexTag *tag = store_->tag(tagNumber);
        if (!tag)
            return fail(QStringLiteral("Nincs %1. indexcímke.").arg(tagNumber));
        orderName_ = tag->name();
    }
    // The pointer stays on its record; just the cached tag and place are dropped.
    invalidateOrder();
    return true;
}

bool ResultSet::setOrder(const QString &tagName)
{
    if (tagName.isEmpty())
        return setOrder(0);
    const int number = store_->tagNumber(tagName);
    if (!number)
        return fail(QStringLiteral("Nincs ilyen indexcímke: %1").arg(tagName));
    return setOrder(number);
}

bool ResultSet::setOrder(const QString &tagName, bool descending)
{
    if (!setOrder(tagName))
        return false;
    // Must come after the call above, which resets the direction to as built. That call has also
    // emptied the caches, so no position counted in the old direction survives.
    if (!tagName.isEmpty())
        direction_ = descending ? Direction::Descending : Direction::Ascending;
    return true;
}

bool ResultSet::orderDescending() const
{
    const IndexTag *tag = orderTag();
    // Reading a tag backwards flips the direction it was built in: one built descending and read
    // ascending is reversed, so true != true gives false.
    return tag && tag->descending() != reversed(tag);
}

bool ResultSet::index(const IndexTagDefinition &definition)
{
    if (!store_->addTag(definition))
        return storeFailed();
    setOrder(definition.name);
    goTop();
    return true;
}

bool ResultSet::deleteTag(const QString &name)
{
    if (!store_->removeTag(name))
        return storeFailed();
    // orderName_ is left alone, so the next use looks the name up again in the store.
    invalidateOrder();
    return true;
}

void ResultSet::deleteAllTags()
{
    store_->removeAllTags();
    invalidateOrder();
}

// ---- seek and locate ------------------------------------------------------

bool ResultSet::seek(const Value &key)
{
    return seek(key, SeekMatch::Environment, env_->near);
}

// found_ is cleared before anything can fail, while a missing tag or a key of the wrong type
// leaves the pointer where it was.
bool ResultSet::seek(const Value &key, SeekMatch match, bool near, int tagNumber)
{
    found_ = false;
    const IndexTag *tag = tagNumber < 0 ? orderTag() : store_->tag(tagNumber);
    if (!tag)
        return fail(tagNumber < 0 ? QStringLiteral("Nincs beállított indexsorrend.")
                                  : QStringLiteral("Nincs %1. indexcímke.").arg(tagNumber));
    const bool exact = match == SeekMatch::Exact || (match == SeekMatch::Environment && env_->exact);
    const TagKey sought = TagKey::from(key);
    const IndexTag::SeekResult r = tag->seek(sought, exact);
    if (r.typeMismatch)
        return fail(QStringLiteral("Adattípus-eltérés: a keresett kulcs típusa más, mint az indexé."));
    const std::vector<int> &order = tag->order();
    const int size = int(order.size());
    const bool isOrder = tag == orderTag();
    // The reading direction belongs to the view's order, so any other tag is searched as it was
    // built.
    const bool back = isOrder && reversed(tag);
    // Walk the tag in the order's direction: read backwards, the first match
    // is the last one in the tag and a miss lands on the next lower key.
    int position = r.position;
    // In a tag with keys 10, 20, 20, 30 read backwards, a search for 20 moves from entry 1 to
    // entry 2, which is position 4 - 1 - 2 = 1 in the order. In 10, 20, 30, a search for 25 steps
    // from entry 2 back to entry 1.
    if (back) {
        if (r.found)
            while (position + 1 < size && tag->matches(order[std::size_t(position + 1)], sought, exact))
                ++position;
        else
            --position;
    }
    const int step = back ? -1 : 1;
    while (position >= 0 && position < size && !visibleRow(order[std::size_t(position)]))
        position += step;
    const bool inside = position >= 0 && position < size;
    // Tested again instead of relying on r.found, since passing hidden rows may have left the
    // matching keys behind. With `near` the pointer then stays on that next key, but found_ is
    // false.
    found_ = inside && tag->matches(order[std::size_t(position)], sought, exact);
    // The position is handed on only when this tag is the order, turned into the order's
    // direction. A place in another tag would mislead a later skip().
    if (found_ || (near && inside))
        moveTo(order[std::size_t(position)], isOrder ? (back ? size - 1 - position : position) : -1);
    else
        setEof();
    return found_;
}

// Expects locateCondition_ to be set; both callers check it. The pointer moves only at the end, to
// the match or to EOF.
bool ResultSet::locateFrom(int position)
{
    const IndexTag *tag = orderTag();
    const int size = sequenceSize(tag);
    for (int p = position; p < size; ++p) {
        const int row = rowAt(tag, p);
        if (visibleRow(row) && locateCondition_->test(RowView(store_.get(), row, scope_))) {
            moveTo(row, tag ? p : -1);
            found_ = true;
            return true;
        }
    }
    found_ = false;
    setEof();
    return false;
}

bool ResultSet::locate(std::shared_ptr<const RowPredicate> condition)
{
    // A missing condition is refused before the stored one is replaced, so an earlier LOCATE can
    // still be continued.
    if (!condition)
        return fail(QStringLiteral("A LOCATE feltétele hiányzik."));
    locateCondition_ = std::move(condition);
    return locateFrom(0);
}

bool ResultSet::continueLocate()
{
    if (!locateCondition_)
        return fail(QStringLiteral("Nincs folytatható keresés (LOCATE)."));
    if (eof()) {
        found_ = false;
        return false;
    }
    // Adding 1 leaves the current record out of the search. For a record outside the tag, step 1
    // gives the place just before it, so the sum is the next entry.
    return locateFrom(bof_ ? 0 : positionOfCurrent(orderTag(), 1) + 1);
}

// ---- fields and changes ---------------------------------------------------

Value ResultSet::value(int column) const
{
    // A column out of range reads as this null value and sets no error, whereas BOF and EOF read
    // the store's blank row.
    static const Value null;
    if (column < 0 || column >= fieldCount())
        return null;
    const int row = liveRow();
    return row < 0 ? store_->blankRow()[column] : store_->value(row, column);
}

std::optional<Value> ResultSet::value(const QString &name) const
{
    const int column = fieldIndex(name);
    // An unknown field gives nullopt, which keeps it apart from a field whose value is null.
    if (column < 0)
        return std::nullopt;
    return value(column);
}

bool ResultSet::replace(int column, const Value &value)
{
    if (!needRecord())
        return false;
    return store_->replace(row_ + 1, column, value) || storeFailed();
}

bool ResultSet::replace(const QString &field, const Value &value)
{
    const int column = fieldIndex(field);
    if (column < 0)
        return fail(QStringLiteral("Nincs ilyen mező: %1").arg(field));
    return replace(column, value);
}

bool ResultSet::appendBlank()
{
    return append(Row());
}

bool ResultSet::append(const Row &values)
{
    // The store returns the new record number, with 0 meaning failure. The new record becomes
    // current even if the filter hides it.
    const int recno = store_->append(values);
    if (!recno)
        return storeFailed();
    moveTo(recno - 1);
    return true;
}

bool ResultSet::deleteRecord()
{
    return needRecord() && (store_->setDeleted(row_ + 1, true) || storeFailed());
}

bool ResultSet::recall()
{
    return needRecord() && (store_->setDeleted(row_ + 1, false) || storeFailed());
}

bool ResultSet::zap()
{
    if (!store_->zap())
        return storeFailed();
    setEmpty();
    return true;
}

bool ResultSet::pack()
{
    if (!store_->pack())
        return storeFailed();
    goTop();
    return true;
}

bool ResultSet::lockRecord()
{
    return needRecord() && (store_->lockRecord(row_ + 1) || storeFailed());
}

void ResultSet::unlockRecord()
{
    // At BOF or EOF this does nothing and leaves lastError() as it was.
    if (liveRow() >= 0)
        store_->unlockRecord(row_ + 1);
}

// ---- scatter, gather, copies ----------------------------------------------

Row ResultSet::scatter() const
{
    const int row = liveRow();
    return row < 0 ? store_->blankRow() : store_->row(row);
}

bool ResultSet::gather(const Row &values)
{
    if (!needRecord())
        return false;
    // The shorter side decides: 3 values for 5 fields write the first three and leave the other
    // two, and surplus values are ignored.
    const int n = std::min(int(values.size()), fieldCount());
    QList<int> columns(n);
    for (int c = 0; c < n; ++c)
        columns[c] = c;
    return store_->replaceColumns(row_ + 1, columns, values.mid(0, n)) || storeFailed();
}

std::shared_ptr<ResultSet> ResultSet::scatterToSet(const QString &name) const
{
    auto buffer = copyStructure(name);
    buffer->store_->appendLoaded(scatter());
    // The set was positioned while still empty, so it has to be moved onto the row just added.
    buffer->goTop();
    return buffer;
}

bool ResultSet::gatherFrom(const ResultSet &buffer)
{
    if (!needRecord())
        return false;
    QList<int> columns;
    Row values;
    for (int c = 0; c < fieldCount(); ++c) {
        // Fields the buffer lacks are left out of the lists, so they keep their present values
        // instead of being blanked.
        const int from = buffer.fieldIndex(fields()[c].name);
        if (from >= 0) {
            columns.append(c);
            values.append(buffer.value(from));
        }
    }
    return store_->replaceColumns(row_ + 1, columns, values) || storeFailed();
}

int ResultSet::appendFrom(const ResultSet &source, const std::shared_ptr<const RowPredicate> &condition)
{
    QList<int> from(fieldCount());
    for (int c = 0; c < fieldCount(); ++c)
        from[c] = source.fieldIndex(fields()[c].name);
    int count = 0;
    int last = 0;
    // The record numbers are collected before the first append, so the loop does not run into its
    // own new rows when both views share a store.
    for (int recno : source.visibleRecnos()) {
        if (condition && !condition->test(RowView(source.store_.get(), recno - 1, source.scope_)))
            continue;
        // Starts from the blank row, so fields without a namesake in the source stay blank.
        Row row = store_->blankRow();
        for (int c = 0; c < fieldCount(); ++c)
            if (from[c] >= 0)
                row[c] = source.store_->value(recno - 1, from[c]);
        last = store_->append(row);
        if (!last) {
            storeFailed();
            return -1;
        }
        ++count;
    }
    // The pointer moves once, to the last record added. It stays put when nothing was added, and
    // also on failure.
    if (last)
        moveTo(last - 1);
    return count;
}

// Takes over the fields and the environment; filter, scope and order are not passed on.
std::shared_ptr<ResultSet> ResultSet::copyStructure(const QString &name) const
{
    auto set = create(name, fields());
    set->setEnvironment(env_);
    return set;
}

std::shared_ptr<ResultSet> ResultSet::copy(const QString &name, const std::shared_ptr<const RowPredicate> &condition) const
{
    auto set = copyStructure(name);
    // The deletion mark is copied along, so deleted records that are visible here remain marked as
    // deleted in the copy.
    for (int recno : visibleRecnos())
        if (!condition || condition->test(RowView(store_.get(), recno - 1, scope_)))
            set->store_->appendLoaded(Row(store_->row(recno - 1)), store_->isDeleted(recno - 1));
    set->goTop();
    return set;
}

std::shared_ptr<ResultSet> ResultSet::again(const QString &name) const
{
    auto set = std::make_shared<ResultSet>(name, store_);
    set->env_ = env_;
    set->scope_ = scope_;
    // The constructor positioned the view under the global environment, so the top is sought again
    // with the settings copied above. The filter is not carried over.
    set->goTop();
    return set;
}

}  // namespace tav
