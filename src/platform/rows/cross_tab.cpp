/*
 * Turns one pass over a result set into a matrix of sums. Each source row's first two values get
 * an index in the order met, and its value is kept as a cell under those two indexes. Ranks can be
 * worked out only when every key has been seen, so sorting follows the pass; the ranks then place
 * the cells, the columns and the rows alike. The pass moves the source's own row pointer and does
 * not put it back.
 */
#include "platform/rows/cross_tab.h"

#include "platform/rows/result_set.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

namespace tav {

namespace {

// Caps the widened sum columns: a value field of width 8 gives cells of 12, one of width 18 gives
// 20 and not 22.
constexpr int kMaxNumberWidth = 20;
constexpr int kMaxFieldName = 10;

// Equal keys get equal texts; the text carries the type so that 1 and '1' differ.
QString groupKey(const Value &v)
{
    if (v.isNull())
        return QStringLiteral("0");
    // Trailing blanks do not make a new key. The number 1 becomes N1 and the text 1 becomes C1.
    if (v.isText())
        return QLatin1Char('C') + text::rtrim(v.text());
    if (v.isNumeric())
        return QLatin1Char('N') + v.toDecimal().toString();
    return QLatin1Char(char(v.type())) + v.toDisplayString();
}

QString keyText(const Value &v)
{
    return v.isText() ? text::rtrim(v.text()).trimmed() : v.toDisplayString().trimmed();
}

// Nulls first, then the values' own order.
bool keyLess(const Value &a, const Value &b)
{
    // Two nulls give false both ways, as the sort requires of equal keys.
    if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();
    const Ordering o = compare(a, b);
    // Values without an order between them fall back to their display text, so the sort still gets
    // an answer.
    if (o == Ordering::Unordered)
        return a.toDisplayString() < b.toDisplayString();
    return o == Ordering::Less;
}

// Distinct keys in the order met, with each row's index among them.
struct KeyColumn {
    std::vector<Value> keys;
    QHash<QString, int> index;
    int add(const Value &v)
    {
        const QString key = groupKey(v);
        if (const auto it = index.constFind(key); it != index.constEnd())
            return it.value();
        const int added = int(keys.size());
        index.insert(key, added);
        // The first value met stands for its whole group.
        keys.push_back(v);
        return added;
    }
    // rank[i]: the position of key i in ascending order.
    std::vector<int> ranks() const
    {
        // `order` lists key indexes by position and `rank` is its inverse. Keys met as M, A, K
        // give order 1, 2, 0 and rank 2, 0, 1.
        std::vector<int> order(keys.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return keyLess(keys[a], keys[b]); });
        std::vector<int> rank(keys.size());
        for (int position = 0; position < int(order.size()); ++position)
            rank[order[position]] = position;
        return rank;
    }
};

QString columnName(const QString &key, QSet<QString> &taken)
{
    QString name = QStringLiteral("C_");
    // Accented letters become '_' as well: Győr gives C_Gy_r.
    for (const QChar c : key)
        name += (c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_'))) ? c : QLatin1Char('_');
    name.truncate(kMaxFieldName);
    const QString stem = name;
    // The stem gives way to the number, so the name stays within ten characters: a second
    // C_Budapest becomes C_Budapes2. Names are compared in upper case, as field names differing
    // only in case would clash.
    for (int n = 2; taken.contains(name.toUpper()); ++n) {
        const QString suffix = QString::number(n);
        name = stem.left(kMaxFieldName - suffix.size()) + suffix;
    }
    taken.insert(name.toUpper());
    return name;
}

}  // namespace

IoResult<CrossTable> crossTab(ResultSet &source, const QString &name)
{
    if (source.fieldCount() < 3)
        return IoResult<CrossTable>::failure(
            QStringLiteral("A kereszttáblához három oszlop kell: sorkulcs, oszlopkulcs és érték."));
    const Field valueField = source.fields()[2];
    // Asks a blank value of the field's type, so the check works for a set without rows.
    if (!Value::blank(valueField.type).isNumeric())
        return IoResult<CrossTable>::failure(
            QStringLiteral("A kereszttábla harmadik oszlopa (%1) nem szám.").arg(valueField.name));

    KeyColumn rows;
    KeyColumn columns;
    struct Cell {
        int row;
        int column;
        Decimal value;
    };
    std::vector<Cell> cells;
    for (bool more = source.goTop(); more && !source.eof(); more = source.skip()) {
        // Both keys are added before the null test, so a pair with only null values still gets its
        // row and column.
        const int r = rows.add(source.value(0));
        const int c = columns.add(source.value(1));
        const Value &v = source.value(2);
        if (!v.isNull())
            cells.push_back({r, c, v.toDecimal()});
    }

    const std::vector<int> rowRank = rows.ranks();
    const std::vector<int> columnRank = columns.ranks();
    const std::size_t width = columns.keys.size();
    // Stored row by row: with 3 columns, row 1 and column 2 is slot 5. An unset slot means no
    // value was met, which differs from a sum of 0.
    std::vector<std::optional<Decimal>> matrix(rows.keys.size() * width);
    for (const Cell &cell : cells) {
        std::optional<Decimal> &slot = matrix[std::size_t(rowRank[cell.row]) * width + std::size_t(columnRank[cell.column])];
        slot = slot ? *slot + cell.value : cell.value;
    }

    CrossTable result;
    FieldList fields{source.fields()[0]};
    std::vector<Value> sortedColumns(width);
    for (std::size_t i = 0; i < width; ++i)
        sortedColumns[std::size_t(columnRank[i])] = columns.keys[i];
    // The row key's name is taken from the start, so no cell column can get it.
    QSet<QString> taken{fields[0].name.toUpper()};
    // Repeated pairs are summed: room for four more digits.
    const int cellWidth = std::min(valueField.width + 4, kMaxNumberWidth);
    for (const Value &key : sortedColumns) {
        const QString text = keyText(key);
        // Filled in step with the fields: heading i belongs to the table's field i + 1, after the
        // row key.
        result.columnKeys.append(text);
        fields.append(Field{columnName(text, taken), Type::Numeric, cellWidth, valueField.decimals, true});
    }
    result.table = ResultSet::create(name, fields);

    std::vector<Value> sortedRows(rows.keys.size());
    for (std::size_t i = 0; i < rows.keys.size(); ++i)
        sortedRows[std::size_t(rowRank[i])] = rows.keys[i];
    for (std::size_t r = 0; r < sortedRows.size(); ++r) {
        Row row;
        row.reserve(int(width) + 1);
        row.append(sortedRows[r]);
        for (std::size_t c = 0; c < width; ++c) {
            const std::optional<Decimal> &cell = matrix[r * width + c];
            row.append(cell ? Value::number(cell->withScale(valueField.decimals)) : Value::null());
        }
        if (!result.table->append(row))
            return IoResult<CrossTable>::failure(result.table->lastError());
    }
    result.table->goTop();
    return result;
}

}  // namespace tav
