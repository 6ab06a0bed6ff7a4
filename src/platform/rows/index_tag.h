#pragma once
// Index tags of a row store: a key computed from every row, kept in key order.
// Text keys order by Hungarian collation through precomputed sort keys (one per
// row, never collated per comparison); numbers, dates and logicals by value.

#include "platform/value/decimal.h"
#include "platform/value/value.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tav {

class RowStore;
class RowView;

// A key expression evaluated on one row. The expression evaluator implements
// it for compiled expressions; fieldKey()/upperFieldKey() are the built-in ones.
class RowKeyFunction {
public:
    virtual ~RowKeyFunction() = default;
    virtual Value evaluate(const RowView &row) const = 0;
    // The expression's text, what KEY() reports and a table's tag file stores.
    virtual QString expression() const = 0;
};

// A condition on one row: filters, FOR clauses, LOCATE.
class RowPredicate {
public:
    virtual ~RowPredicate() = default;
    virtual bool test(const RowView &row) const = 0;
    virtual QString expression() const { return {}; }
};

// The field's value (a missing field reads null).
std::shared_ptr<const RowKeyFunction> fieldKey(const QString &fieldName);
// UPPER(field) for text fields; other types as they are.
std::shared_ptr<const RowKeyFunction> upperFieldKey(const QString &fieldName);
std::shared_ptr<const RowKeyFunction> keyFunction(std::function<Value(const RowView &)> f, const QString &expression);
std::shared_ptr<const RowPredicate> predicate(std::function<bool(const RowView &)> f, const QString &expression = {});

struct IndexTagDefinition {
    QString name;
    std::shared_ptr<const RowKeyFunction> key;
    bool descending = false;
    bool unique = false;     // only the first row of each key is in the tag
    bool candidate = false;  // a duplicate key is refused
    std::shared_ptr<const RowPredicate> forCondition;  // rows that fail it stay out of the tag

    static IndexTagDefinition on(const QString &name, std::shared_ptr<const RowKeyFunction> key, bool descending = false)
    {
        IndexTagDefinition d;
        d.name = name;
        d.key = std::move(key);
        d.descending = descending;
        return d;
    }
};

// One row's key in comparable form.
struct TagKey {
    enum class Kind : std::uint8_t { Null, Logical, Number, Real, Date, DateTime, Text, Bytes };
    Kind kind = Kind::Null;
    QByteArray bytes;   // Text: text::sortKey; Bytes: the raw bytes
    QString text;       // Text: the key text, for prefix and exact matching
    Decimal number;     // Number
    double real = 0;    // Real (floating columns)
    std::int64_t ordinal = 0;  // Logical 0/1, Date Julian day, DateTime ms
    // The kind's group and, for text and bytes, the first bytes of the key: when
    // two prefixes differ they give the order without touching the bytes.
    std::uint64_t prefix = 0;

    static TagKey from(const Value &v);
    // <0, 0, >0; keys of different kinds order by kind (null first). Number and
    // Real compare by value with each other.
    static int compare(const TagKey &a, const TagKey &b);
};

class IndexTag {
public:
    explicit IndexTag(IndexTagDefinition definition);

    const IndexTagDefinition &definition() const { return def_; }
    const QString &name() const { return def_.name; }
    QString expression() const;
    bool descending() const { return def_.descending; }

    // Row indexes (0-based) in tag order: descending tags run from the highest
    // key; equal keys keep row order. Deleted rows are included; rows outside
    // the FOR condition and (unique tags) repeated keys are not.
    const std::vector<int> &order() const;
    // Position of `row` in order(), or -1 when the row is not in the tag.
    int positionOf(int row) const;
    // Where `row` belongs in order() (its position, or the first entry after it).
    int insertionPoint(int row) const;

    struct SeekResult {
        int position = 0;     // first match, else where SET NEAR lands; order().size() past the end
        bool found = false;
        bool typeMismatch = false;  // the key and the tag have different kinds
    };
    // exact: text equal up to trailing blanks; otherwise the sought text is a
    // prefix of the key (the runtime's non-exact '='). Other kinds: equal values.
    SeekResult seek(const TagKey &sought, bool exact) const;
    bool matches(int row, const TagKey &sought, bool exact) const;

    const TagKey &keyOf(int row) const { return keys_[std::size_t(row)]; }
    bool inTag(int row) const { return included_[std::size_t(row)] != 0; }

    // Maintenance, called by the row store.
    void rebuild(const RowStore &store);
    void rowAppended(const RowStore &store, int row);
    void rowChanged(const RowStore &store, int row);
    void clear();
    // True when another row in the tag has the key of `row` (candidate check).
    bool hasDuplicate(int row) const;
    bool hasAnyDuplicate() const;

private:
    void computeKey(const RowStore &store, int row);
    bool before(int a, int b) const;
    void ensureOrdered() const;
    void refreshUnique() const;

    IndexTagDefinition def_;
    std::vector<TagKey> keys_;
    std::vector<char> included_;
    // Ordering is brought up to date lazily, so that loading or replacing many
    // rows costs one merge instead of one insertion each.
    mutable std::vector<int> order_;
    mutable std::vector<int> pending_;  // rows whose place in order_ is stale
    mutable std::vector<char> isPending_;
    mutable std::vector<int> uniqueOrder_;  // unique tags: order_ without repeats
};

}  // namespace tav
