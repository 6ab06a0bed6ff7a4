/*
 * Picks the fields a save has to handle out of the dictionary rows, and converts single values for
 * storing and for the change log. savedFields does the reading and filtering, while the other
 * functions take a value with its type, width or decimals and keep no state, so they can be called
 * in any order.
 */
#include "entry/saved_fields.h"

#include "platform/rows/result_set.h"

#include <QTime>

namespace tav {

namespace {

constexpr int kLoggedTextLength = 50;
constexpr int kLoggedDecimals = 2;

// A column the result set lacks has a negative index and reads as blank text.
QString textAt(const RowView &row, int column)
{
    return column < 0 ? QString() : row.value(column).text().trimmed();
}

int numberAt(const RowView &row, int column)
{
    return column < 0 ? 0 : int(row.value(column).toInt());
}

}  // namespace

QList<saved_field> savedFields(const ResultSet &struk)
{
    const int name = struk.fieldIndex(QStringLiteral("field_name"));
    const int type = struk.fieldIndex(QStringLiteral("field_type"));
    const int len = struk.fieldIndex(QStringLiteral("field_len"));
    const int dec = struk.fieldIndex(QStringLiteral("field_dec"));
    const int flags = struk.fieldIndex(QStringLiteral("kezelfunk"));
    const int sltid = struk.fieldIndex(QStringLiteral("sltid"));
    QList<saved_field> fields;
    for (int r = 0; r < struk.recCount(); ++r) {
        const RowView row(struk.store().get(), r);
        const QString typeText = textAt(row, type).toUpper();
        saved_field field{textAt(row, name), typeText.isEmpty() ? QChar(u' ') : typeText.at(0), numberAt(row, len),
                          numberAt(row, dec), sltid < 0 ? 0 : row.value(sltid).toInt()};
        // Both sides are compared in upper case for the type, but the flags are taken as stored,
        // so a lower-case c does not exclude the field.
        if (field.name.isEmpty() || field.type == u'G' || textAt(row, flags).contains(u'C'))
            continue;
        fields.append(field);
    }
    return fields;
}

bool leftOutOfInsert(const Value &value)
{
    return value.isNull() || value.isEmpty();
}

std::optional<Value> fittedNumber(const Value &value, int len, int dec)
{
    const Decimal rounded = value.toDecimal().rounded(dec);
    // With dec 2, 1234.567 becomes 1234.57, which is 7 characters: it fits len 7 and not len 6. A
    // len of 0 or less switches the check off.
    if (len > 0 && rounded.toString(dec).size() > len)
        return std::nullopt;
    return Value::number(rounded);
}

QString loggedText(const Value &value, QChar type, int dec)
{
    if (value.isNull())
        return {};
    switch (type.unicode()) {
    case u'N':
    case u'Y': {
        // The dictionary can raise the decimals but not lower them: 5 is logged as 5.00 with dec 0
        // and as 5.0000 with dec 4.
        const int decimals = std::max(dec, kLoggedDecimals);
        return value.toDecimal().rounded(decimals).toString(decimals);
    }
    case u'I':
        return QString::number(value.toDecimal().toInt64());
    case u'L':
        return value.toBool() || (value.isNumeric() && !value.toDecimal().isZero()) ? QStringLiteral(".T.")
                                                                                     : QStringLiteral(".F.");
    case u'C':
    case u'M':
        // The cut comes before the trim, so a text with a blank at the cut ends up shorter than
        // the limit.
        return value.text().left(kLoggedTextLength).trimmed();
    case u'D':
        return (value.type() == Type::DateTime ? value.toDateTime().date() : value.toDate()).toString().trimmed();
    case u'T': {
        // A plain date counts as midnight and is logged with 00:00.
        const DateTime when = value.type() == Type::Date ? DateTime::fromParts(value.toDate(), 0) : value.toDateTime();
        if (when.isEmpty())
            return {};
        return when.date().toString() + u' ' + QTime::fromMSecsSinceStartOfDay(when.msecsOfDay()).toString(u"hh:mm");
    }
    default:
        return value.toDisplayString().trimmed();
    }
}

}  // namespace tav
