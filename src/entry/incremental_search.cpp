#include "entry/incremental_search.h"

#include "platform/expr/expr_format.h"

#include <optional>

namespace tav {

namespace {

// The letter that makes a Hungarian double letter with the last one typed
// (cs, gy, ny, ty, sz, zs, Ly); none for any other.
std::optional<QChar> doubleLetterSecond(QChar last)
{
    switch (last.unicode()) {
    case 'c': case 'C': return QChar(u's');
    case 'g': case 'G':
    case 'n': case 'N':
    case 't': case 'T':
    case 'L': return QChar(u'y');
    case 's': case 'S': return QChar(u'z');
    case 'z': case 'Z': return QChar(u's');
    default: return std::nullopt;
    }
}

bool isText(const Value &v)
{
    return v.type() == Type::Character || v.type() == Type::Memo;
}

// The first date the typed text can begin ('2024.1' is 2024.10.01).
Date firstDateBegunBy(const QString &text)
{
    QString digits = QStringLiteral("0000.00.00");
    for (int i = 0; i < text.size() && i < digits.size(); ++i)
        if (text[i].isDigit())
            digits[i] = text[i];
    if (digits.mid(5, 2) == u"00")
        digits.replace(5, 2, QStringLiteral("01"));
    if (digits.mid(8, 2) == u"00")
        digits.replace(8, 2, QStringLiteral("01"));
    return Date::parse(digits);
}

}  // namespace

bool orderKeyIsText(const ResultSet &set)
{
    const IndexTag *tag = set.store()->tag(set.orderNumber());
    return tag && isText(tag->definition().key->evaluate(set.currentRow()));
}

bool seekTyped(ResultSet &set, const QString &text)
{
    const IndexTag *tag = set.store()->tag(set.orderNumber());
    if (!tag)
        return false;
    const Value sample = tag->definition().key->evaluate(set.currentRow());
    if (sample.isNumeric()) {
        // A number key is sought from the number the text spells.
        return set.seek(readNumber(text), SeekMatch::Exact, true);
    }
    if (sample.type() == Type::Date) {
        const Date first = firstDateBegunBy(text);
        set.seek(Value::date(first), SeekMatch::Exact, true);
        return !set.eof() && tag->definition().key->evaluate(set.currentRow()).toDisplayString().startsWith(text);
    }
    if (set.seek(Value::character(text), SeekMatch::Prefix, true))
        return true;
    if (set.seek(Value::character(text.toUpper()), SeekMatch::Prefix, true))
        return true;
    const std::optional<QChar> second = text.isEmpty() ? std::nullopt : doubleLetterSecond(text.back());
    return second && set.seek(Value::character(text + *second), SeekMatch::Prefix, true);
}

std::shared_ptr<const RowPredicate> keyContains(const ResultSet &set, const QString &wanted,
                                                std::shared_ptr<const RowPredicate> also)
{
    const IndexTag *tag = set.store()->tag(set.orderNumber());
    if (!tag)
        return nullptr;
    // A key that is a field is read in place, not copied, row by row.
    const int column = set.fieldIndex(tag->definition().key->expression());
    if (column >= 0)
        return predicate([column, wanted, also = std::move(also)](const RowView &r) {
            return (!also || also->test(r)) && r.value(column).text().contains(wanted, Qt::CaseSensitive);
        });
    return predicate([key = tag->definition().key, wanted, also = std::move(also)](const RowView &r) {
        return (!also || also->test(r)) && key->evaluate(r).text().contains(wanted, Qt::CaseSensitive);
    });
}

}  // namespace tav
