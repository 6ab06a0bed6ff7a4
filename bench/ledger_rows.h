/*
 * Supplies a fixed field list and computes any row of the table from its number alone, so the same
 * number gives the same row in every run. The two functions are tied by position: value n of a row
 * belongs to field n of the list. Users also address the columns by number, so a change of order
 * has to be made everywhere at once.
 */
#pragma once
// The rows of a ledger-like table that the table benchmarks share: twelve
// columns of every kind a table file holds (texts, exact decimals, integer,
// currency, date, datetime, logical), one row made from its number.

#include "platform/rows/row_store.h"

#include <QStringList>

namespace tav::bench {

inline const FieldList &ledgerFields()
{
    static const FieldList f = [] {
        // Width and decimals stay 0 for the types listed without them, such as Integer and Date.
        const auto field = [](const char *name, Type type, int width = 0, int decimals = 0) {
            Field out;
            out.name = QString::fromLatin1(name);
            out.type = type;
            out.width = width;
            out.decimals = decimals;
            return out;
        };
        return FieldList{
            field("KOD", Type::Character, 10),     field("NEV", Type::Character, 40), field("VAROS", Type::Character, 20),
            field("OSSZEG", Type::Numeric, 14, 2), field("DARAB", Type::Numeric, 6),  field("SORSZAM", Type::Integer),
            field("AR", Type::Currency),           field("NAP", Type::Date),          field("MIKOR", Type::DateTime),
            field("KESZ", Type::Logical),          field("MEGJ", Type::Character, 30), field("ARANY", Type::Numeric, 10, 3),
        };
    }();
    return f;
}

inline Row ledgerRow(int i)
{
    static const QStringList cities = {QStringLiteral("Győr"), QStringLiteral("Pécs"), QStringLiteral("Szeged"),
                                       QStringLiteral("Debrecen")};
    // The day stops at 28, so the date exists in every month. Row 30 gives 2005, month 7, day 3.
    const Date day = Date::fromYmd(2000 + i % 25, 1 + i % 12, 1 + i % 28);
    // Texts are padded to the full width of their fields. Amounts are built from whole units, so
    // no binary rounding enters: row 2 has 24690 units at 2 decimals, 246.90.
    return {
        Value::character(QString::number(i).rightJustified(10, u'0')),
        Value::character(QStringLiteral("Ügyfél neve %1").arg(i).leftJustified(40)),
        Value::character(cities[i % cities.size()].leftJustified(20)),
        Value::number(Decimal::fromUnits(Int128(i) * 12345, 2)),
        Value::number(Decimal::fromInt(i % 1000)),
        Value::integer(i),
        Value::currency(Decimal::fromUnits(Int128(i) * 10001, 4)),
        Value::date(day),
        Value::dateTime(DateTime::fromParts(day, (i % 86400) * 1000)),
        Value::logical(i % 2 == 0),
        Value::character(QStringLiteral("megjegyzés %1").arg(i % 97).leftJustified(30)),
        Value::number(Decimal::fromUnits(i % 100000, 3)),
    };
}

}  // namespace tav::bench
