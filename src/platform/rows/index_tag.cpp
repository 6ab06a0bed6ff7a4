/*
 * Keeps a store's rows sorted by a computed key and finds places among them. `keys_`, `included_`
 * and `isPending_` are indexed by row number, while `order_` lists the included rows in the order
 * before() defines. A changed row gets its new key at once but is only marked pending; the next
 * call that reads the order merges all pending rows in, so a run of changes costs one merge. Calls
 * that read the order may therefore rewrite it although they are const.
 */
#include "platform/rows/index_tag.h"

#include "platform/rows/row_store.h"
#include "platform/rows/row_view.h"

#include <algorithm>

namespace tav {

namespace {

// Reads one field; the column is resolved once per store, not per row.
class FieldKey : public RowKeyFunction {
public:
    FieldKey(const QString &field, bool upper) : field_(field), upper_(upper) {}

    Value evaluate(const RowView &row) const override
    {
        // The column is looked up again only when the store differs from the last one. Though
        // const, evaluate() writes the cached members, so one key object must not be used by two
        // threads at once.
        if (row.store() != store_) {
            store_ = row.store();
            column_ = row.fieldIndex(field_);
        }
        // A field the store lacks gives a default Value for each row, not a failure.
        if (column_ < 0)
            return Value();
        row.read(column_, scratch_);
        if (!upper_ || !scratch_.isText())
            return scratch_;
        const QString upper = scratch_.text().toUpper();
        // The upper-cased text keeps its type, memo or character.
        return scratch_.type() == Type::Memo ? Value::memo(upper) : Value::character(upper);
    }
    QString expression() const override { return upper_ ? QStringLiteral("UPPER(%1)").arg(field_) : field_; }

private:
    QString field_;
    bool upper_;
    mutable const RowStore *store_ = nullptr;
    mutable int column_ = -1;
    mutable Value scratch_;  // the last row's field, its text buffer reused
};

class FunctionKey : public RowKeyFunction {
public:
    FunctionKey(std::function<Value(const RowView &)> f, const QString &expression)
        : f_(std::move(f)), expression_(expression) {}
    Value evaluate(const RowView &row) const override { return f_(row); }
    QString expression() const override { return expression_; }

private:
    std::function<Value(const RowView &)> f_;
    QString expression_;
};

class FunctionPredicate : public RowPredicate {
public:
    FunctionPredicate(std::function<bool(const RowView &)> f, const QString &expression)
        : f_(std::move(f)), expression_(expression) {}
    bool test(const RowView &row) const override { return f_(row); }
    QString expression() const override { return expression_; }

private:
    std::function<bool(const RowView &)> f_;
    QString expression_;
};

// Kinds that compare with each other share a group.
int group(TagKey::Kind k)
{
    // The numbers are also the order of mixed keys: nulls first, then numbers, logicals, dates,
    // texts and bytes.
    switch (k) {
    case TagKey::Kind::Null: return 0;
    case TagKey::Kind::Number:
    case TagKey::Kind::Real: return 1;
    case TagKey::Kind::Logical: return 2;
    case TagKey::Kind::Date:
    case TagKey::Kind::DateTime: return 3;
    case TagKey::Kind::Text: return 4;
    case TagKey::Kind::Bytes: return 5;
    }
    return 0;
}

std::uint64_t prefixOf(TagKey::Kind kind, const QByteArray &bytes)
{
    // The group fills the top byte and the first seven key bytes follow, highest first: a text
    // with sort key bytes 41 42 (hex) gives 0x0441420000000000. Different prefixes thus order keys
    // as TagKey::compare() would, while equal ones decide nothing. Numbers and dates carry only
    // their group, so they need the full comparison.
    std::uint64_t p = std::uint64_t(group(kind)) << 56;
    if (kind == TagKey::Kind::Text || kind == TagKey::Kind::Bytes)
        for (int i = 0; i < 7 && i < bytes.size(); ++i)
            p |= std::uint64_t(static_cast<unsigned char>(bytes[i])) << (48 - 8 * i);
    return p;
}

template <class T>
int order3(const T &a, const T &b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

constexpr std::int64_t kMsecsPerDay = 86400000;

}  // namespace

std::shared_ptr<const RowKeyFunction> fieldKey(const QString &fieldName)
{
    return std::make_shared<FieldKey>(fieldName, false);
}

std::shared_ptr<const RowKeyFunction> upperFieldKey(const QString &fieldName)
{
    return std::make_shared<FieldKey>(fieldName, true);
}

std::shared_ptr<const RowKeyFunction> keyFunction(std::function<Value(const RowView &)> f, const QString &expression)
{
    return std::make_shared<FunctionKey>(std::move(f), expression);
}

std::shared_ptr<const RowPredicate> predicate(std::function<bool(const RowView &)> f, const QString &expression)
{
    return std::make_shared<FunctionPredicate>(std::move(f), expression);
}

TagKey TagKey::from(const Value &v)
{
    TagKey k;
    switch (v.type()) {
    case Type::Null:
        break;
    case Type::Character:
    case Type::Memo:
        k.kind = Kind::Text;
        k.text = v.text();
        // Both forms are kept: the sort key gives the order, the text serves the matching in
        // seek().
        k.bytes = text::sortKey(k.text);
        break;
    case Type::Numeric:
    case Type::Integer:
    case Type::Currency:
        k.kind = Kind::Number;
        k.number = v.toDecimal();
        break;
    case Type::Float:
        k.kind = Kind::Real;
        k.real = v.toDouble();
        break;
    case Type::Logical:
        k.kind = Kind::Logical;
        k.ordinal = v.toBool() ? 1 : 0;
        break;
    case Type::Date:
        k.kind = Kind::Date;
        k.ordinal = v.toDate().julianDay();
        break;
    case Type::DateTime:
        k.kind = Kind::DateTime;
        k.ordinal = v.toDateTime().msecs();
        break;
    case Type::General:
    case Type::Blob:
        k.kind = Kind::Bytes;
        k.bytes = v.bytes();
        break;
    }
    // Must come last, since it is built from the final kind and bytes.
    k.prefix = prefixOf(k.kind, k.bytes);
    return k;
}

int TagKey::compare(const TagKey &a, const TagKey &b)
{
    if (a.kind == b.kind) {
        switch (a.kind) {
        case Kind::Null: return 0;
        case Kind::Text:
        case Kind::Bytes: return a.bytes.compare(b.bytes) < 0 ? -1 : a.bytes == b.bytes ? 0 : 1;
        case Kind::Number: return order3(a.number, b.number);
        case Kind::Real: return order3(a.real, b.real);
        case Kind::Logical:
        case Kind::Date:
        case Kind::DateTime: return order3(a.ordinal, b.ordinal);
        }
    }
    const int ga = group(a.kind);
    const int gb = group(b.kind);
    if (ga != gb)
        return order3(ga, gb);
    if (ga == group(Kind::Number)) {
        // Two decimals were compared exactly above; a decimal against a float is compared as
        // doubles, so digits a double cannot hold do not count.
        const double x = a.kind == Kind::Real ? a.real : a.number.toDouble();
        const double y = b.kind == Kind::Real ? b.real : b.number.toDouble();
        return order3(x, y);
    }
    // A date against a datetime: the date stands for its midnight; an empty
    // one stays empty.
    auto msecs = [](const TagKey &k) {
        // An empty date, ordinal 0, becomes the smallest possible value and sorts ahead of the
        // datetimes. Julian day 2460000 becomes 212544000000000 milliseconds.
        if (k.kind == Kind::DateTime || k.ordinal == 0)
            return k.kind == Kind::DateTime ? k.ordinal : INT64_MIN;
        return k.ordinal * kMsecsPerDay;
    };
    return order3(msecs(a), msecs(b));
}

IndexTag::IndexTag(IndexTagDefinition definition) : def_(std::move(definition)) {}

QString IndexTag::expression() const
{
    return def_.key ? def_.key->expression() : QString();
}

bool IndexTag::before(int a, int b) const
{
    const TagKey &ka = keys_[std::size_t(a)];
    const TagKey &kb = keys_[std::size_t(b)];
    // The `!=` turns the answer round for a descending tag. That is right only because the
    // prefixes are known to differ here.
    if (ka.prefix != kb.prefix)
        return (ka.prefix < kb.prefix) != def_.descending;
    int c = TagKey::compare(ka, kb);
    if (def_.descending)
        c = -c;
    // Equal keys go by row number, ascending in descending tags too. No two rows ever tie, which
    // lets a binary search find one particular row.
    return c != 0 ? c < 0 : a < b;
}

void IndexTag::computeKey(const RowStore &store, int row)
{
    const RowView view(&store, row);
    const auto i = std::size_t(row);
    // The key is computed even for a row the condition leaves out, so insertionPoint() can still
    // tell where that row would stand.
    keys_[i] = TagKey::from(def_.key ? def_.key->evaluate(view) : Value());
    included_[i] = !def_.forCondition || def_.forCondition->test(view);
}

void IndexTag::rebuild(const RowStore &store)
{
    const int n = store.rowCount();
    keys_.assign(std::size_t(n), TagKey());
    included_.assign(std::size_t(n), 0);
    // A rebuild sorts everything anew, so changes still waiting are covered and can be dropped.
    isPending_.assign(std::size_t(n), 0);
    pending_.clear();
    // Sorting (prefix, row) pairs keeps most comparisons inside one cache line.
    struct Entry {
        std::uint64_t prefix;
        int row;
    };
    std::vector<Entry> entries;
    entries.reserve(std::size_t(n));
    for (int row = 0; row < n; ++row) {
        computeKey(store, row);
        if (included_[std::size_t(row)])
            entries.push_back({keys_[std::size_t(row)].prefix, row});
    }
    std::sort(entries.begin(), entries.end(), [this](const Entry &a, const Entry &b) {
        // Has to agree with the prefix test in before(), because later merges and searches assume
        // that order.
        if (a.prefix != b.prefix)
            return (a.prefix < b.prefix) != def_.descending;
        return before(a.row, b.row);
    });
    order_.clear();
    order_.reserve(entries.size());
    for (const Entry &e : entries)
        order_.push_back(e.row);
    refreshUnique();
}

void IndexTag::rowAppended(const RowStore &store, int row)
{
    // The arrays grow by one at the end while computeKey() writes at `row`, so `row` must be the
    // count of rows known so far.
    keys_.emplace_back();
    included_.push_back(0);
    isPending_.push_back(0);
    computeKey(store, row);
    isPending_[std::size_t(row)] = 1;
    pending_.push_back(row);
}

void IndexTag::rowChanged(const RowStore &store, int row)
{
    // The new key is in place while `order_` still has the row at its old position, so `order_`
    // cannot be searched until ensureOrdered() has run.
    computeKey(store, row);
    // The flag lets a row into `pending_` once; a second entry would put it into the order twice.
    if (!isPending_[std::size_t(row)]) {
        isPending_[std::size_t(row)] = 1;
        pending_.push_back(row);
    }
}

void IndexTag::clear()
{
    keys_.clear();
    included_.clear();
    isPending_.clear();
    pending_.clear();
    order_.clear();
    uniqueOrder_.clear();
}

void IndexTag::ensureOrdered() const
{
    if (pending_.empty())
        return;
    // Pending rows that fail the condition are not collected here but are still erased below,
    // which is how a row leaves the index.
    std::vector<int> moved;
    moved.reserve(pending_.size());
    for (int row : pending_)
        if (included_[std::size_t(row)])
            moved.push_back(row);
    // Rows are dropped by their flag, not by a key search, since their old keys are gone. The
    // flags may be cleared only after this.
    order_.erase(std::remove_if(order_.begin(), order_.end(), [this](int row) { return isPending_[std::size_t(row)] != 0; }),
                 order_.end());
    for (int row : pending_)
        isPending_[std::size_t(row)] = 0;
    pending_.clear();
    auto less = [this](int a, int b) { return before(a, b); };
    std::sort(moved.begin(), moved.end(), less);
    const auto middle = order_.size();
    order_.insert(order_.end(), moved.begin(), moved.end());
    // Both halves are sorted by now, so one merge is enough: with 3 rows changed among 100000,
    // only the 3 are sorted.
    std::inplace_merge(order_.begin(), order_.begin() + std::ptrdiff_t(middle), order_.end(), less);
    refreshUnique();
}

void IndexTag::refreshUnique() const
{
    if (!def_.unique)
        return;
    // Keeps the first row of each run of equal keys, which is the lowest row number: rows 4 and 7
    // with key A and row 2 with key B give 4, 2.
    uniqueOrder_.clear();
    for (int row : order_)
        if (uniqueOrder_.empty() || TagKey::compare(keys_[std::size_t(uniqueOrder_.back())], keys_[std::size_t(row)]) != 0)
            uniqueOrder_.push_back(row);
}

const std::vector<int> &IndexTag::order() const
{
    ensureOrdered();
    return def_.unique ? uniqueOrder_ : order_;
}

int IndexTag::insertionPoint(int row) const
{
    const auto &ord = order();
    return int(std::lower_bound(ord.begin(), ord.end(), row, [this](int a, int b) { return before(a, b); }) - ord.begin());
}

int IndexTag::positionOf(int row) const
{
    if (row < 0 || std::size_t(row) >= keys_.size() || !included_[std::size_t(row)])
        return -1;
    const int p = insertionPoint(row);
    const auto &ord = order();
    // In a unique tag a row whose key is already represented by an earlier one is not listed; the
    // search then lands on another row or the end, and the answer is -1.
    return std::size_t(p) < ord.size() && ord[std::size_t(p)] == row ? p : -1;
}

bool IndexTag::matches(int row, const TagKey &sought, bool exact) const
{
    const TagKey &k = keys_[std::size_t(row)];
    // Texts are matched as texts, not by sort key, so that `exact` can choose the rule. The row's
    // key goes first and the sought text second, as the inexact test is not symmetric.
    if (k.kind == TagKey::Kind::Text && sought.kind == TagKey::Kind::Text)
        return exact ? text::equalsTrimmed(k.text, sought.text) : text::nonExactEquals(k.text, sought.text);
    return TagKey::compare(k, sought) == 0;
}

IndexTag::SeekResult IndexTag::seek(const TagKey &sought, bool exact) const
{
    const auto &ord = order();
    SeekResult r;
    if (!ord.empty() && sought.kind != TagKey::Kind::Null) {
        const auto first = keys_[std::size_t(ord.front())].kind;
        const auto last = keys_[std::size_t(ord.back())].kind;
        const int g = group(sought.kind);
        // Only the two ends are looked at, as keys are sorted by group. A null at either end rules
        // out a mismatch: a text sought among numbers and a null is simply not found.
        if (group(first) != g && group(last) != g && first != TagKey::Kind::Null && last != TagKey::Kind::Null) {
            r.typeMismatch = true;
            r.position = int(ord.size());
            return r;
        }
    }
    // Keys that match are one run: a text and its continuations collate
    // together, right after the text itself.
    std::vector<int>::const_iterator it;
    if (!def_.descending)
        it = std::partition_point(ord.begin(), ord.end(), [&](int row) {
            return TagKey::compare(keys_[std::size_t(row)], sought) < 0;
        });
    else
        it = std::partition_point(ord.begin(), ord.end(), [&](int row) {
            // In descending order the continuations come before the text itself. Seeking A
            // inexactly among B, AC, AB, A must stop at AC, which is greater than A but already
            // matches.
            return TagKey::compare(keys_[std::size_t(row)], sought) > 0 && !matches(row, sought, exact);
        });
    // When nothing matches, this is where the sought key would stand, or the size of the order if
    // that is past the end.
    r.position = int(it - ord.begin());
    r.found = it != ord.end() && matches(*it, sought, exact);
    return r;
}

bool IndexTag::hasDuplicate(int row) const
{
    ensureOrdered();
    if (!included_[std::size_t(row)])
        return false;
    // Searches `order_` even for a unique tag, because `uniqueOrder_` has already lost the
    // duplicates.
    const auto it = std::lower_bound(order_.begin(), order_.end(), row, [this](int a, int b) { return before(a, b); });
    if (it == order_.end())
        return false;
    const TagKey &k = keys_[std::size_t(row)];
    // Equal keys stand side by side, so looking at the two neighbours is enough.
    if (it != order_.begin() && TagKey::compare(keys_[std::size_t(*(it - 1))], k) == 0)
        return true;
    return it + 1 != order_.end() && TagKey::compare(keys_[std::size_t(*(it + 1))], k) == 0;
}

bool IndexTag::hasAnyDuplicate() const
{
    ensureOrdered();
    // Starts at the second row, so an order of none or one gives false.
    for (std::size_t i = 1; i < order_.size(); ++i)
        if (TagKey::compare(keys_[std::size_t(order_[i - 1])], keys_[std::size_t(order_[i])]) == 0)
            return true;
    return false;
}

}  // namespace tav
