/*
 * Builds small result sets of partner, key and amount, pivots them with crossTab and compares the
 * resulting table as plain text. The sales function makes the source, while names and cells turn
 * the result into string lists, so a failed comparison prints readable rows. The last test covers
 * sets that cannot be pivoted.
 */
#include "platform/rows/cross_tab.h"
#include "result_set_fixture.h"

#include <gtest/gtest.h>

namespace tav {
namespace {

using testing::chr;
using testing::field;

struct Sale {
    const char *partner;
    Value key;
    const char *amount;  // '' is null
};

// Partner × key → amount, the amount N(8,2).
std::shared_ptr<ResultSet> sales(Type keyType, std::initializer_list<Sale> rows)
{
    // Only the amount is nullable. The key's type is left to the caller because it decides the
    // column order: as numbers 2 comes before 10, as text it would not.
    auto set = ResultSet::create(QStringLiteral("q1"),
                                 {field("partner", Type::Character, 20), field("key", keyType, 12),
                                  field("amount", Type::Numeric, 8, 2, true)});
    for (const Sale &s : rows)
        set->append({chr(s.partner), s.key,
                     *s.amount ? Value::number(*Decimal::parse(QString::fromLatin1(s.amount))) : Value::null()});
    return set;
}

QStringList names(const ResultSet &set)
{
    QStringList out;
    for (const Field &f : set.fields())
        out.append(f.name);
    return out;
}

// Each row of the table as text: the key, then the cells ('-' for null).
QStringList cells(ResultSet &set)
{
    QStringList out;
    // Walking moves the set's own current row, which is why the set is taken by non-const
    // reference.
    for (bool more = set.goTop(); more && !set.eof(); more = set.skip()) {
        QStringList row;
        for (int c = 0; c < set.fieldCount(); ++c)
            row.append(set.value(c).isNull() ? QStringLiteral("-") : set.value(c).toDisplayString().trimmed());
        out.append(row.join(QLatin1Char(' ')));
    }
    return out;
}

TEST(CrossTab, PivotCases)
{
    // The columns are the field names of the pivoted table, while keys hold the original headings.
    // They differ when a key is no valid name: in "Új év" both accented letters and the blank
    // become underscores, giving C__j__v. "Új_év" comes to the same name, so it gets a 2 at its
    // end.
    struct Case {
        const char *what;
        std::shared_ptr<ResultSet> source;
        QStringList columns;
        QStringList keys;
        QStringList rows;
    };
    const Case cases[] = {
        {"one row key, three column keys",
         sales(Type::Character, {{"Alfa", chr("b"), "1.00"}, {"Alfa", chr("a"), "2.00"}, {"Alfa", chr("c"), "3.50"}}),
         {"partner", "C_a", "C_b", "C_c"},
         {"a", "b", "c"},
         {"Alfa 2.00 1.00 3.50"}},
        {"a missing pair is null, a repeated pair summed, rows by key",
         sales(Type::Character, {{"Béta", chr("x"), "1.25"}, {"Alfa", chr("y"), "2.00"}, {"Béta", chr("x"), "0.50"}}),
         {"partner", "C_x", "C_y"},
         {"x", "y"},
         {"Alfa - 2.00", "Béta 1.75 -"}},
        {"Hungarian order: cs after c",
         sales(Type::Character, {{"A", chr("csak"), "1.00"}, {"A", chr("cukor"), "2.00"}}),
         {"partner", "C_cukor", "C_csak"},
         {"cukor", "csak"},
         {"A 2.00 1.00"}},
        {"blanks and accents: unique names, own headings",
         sales(Type::Character, {{"A", chr("Új év"), "1.00"}, {"A", chr("Új_év"), "2.00"}, {"A", chr("Öt"), "3.00"}}),
         {"partner", "C__t", "C__j__v", "C__j__v2"},
         {"Öt", "Új év", "Új_év"},
         {"A 3.00 1.00 2.00"}},
        {"months in calendar order",
         sales(Type::Numeric, {{"A", Value::number(10), "1.00"}, {"A", Value::number(2), "2.00"}, {"A", Value::number(1), "3.00"}}),
         {"partner", "C_1", "C_2", "C_10"},
         {"1", "2", "10"},
         {"A 3.00 2.00 1.00"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        IoResult<CrossTable> result = crossTab(*c.source);
        // The result must be checked before value() is used, and a failure here ends the whole
        // test, not just this case.
        ASSERT_TRUE(result.ok()) << result.error().toStdString();
        EXPECT_EQ(names(*result.value().table), c.columns);
        EXPECT_EQ(result.value().columnKeys, c.keys);
        EXPECT_EQ(cells(*result.value().table), c.rows);
    }
}

TEST(CrossTab, CellsKeepTheValuesDecimalsWithRoomForSums)
{
    // Both rows share partner and key, so they fall into one cell. Their sum, 1999999.98, takes
    // ten characters where the source field has eight, so the cell's field must be wider than the
    // amount's.
    auto source = sales(Type::Character, {{"A", chr("k"), "999999.99"}, {"A", chr("k"), "999999.99"}});
    IoResult<CrossTable> result = crossTab(*source);
    ASSERT_TRUE(result.ok());
    const Field cell = result.value().table->fields()[1];
    EXPECT_EQ(cell.decimals, 2);
    EXPECT_EQ(cells(*result.value().table), QStringList{QStringLiteral("A 1999999.98")});
}

TEST(CrossTab, RefusesASetThatIsNoRowColumnValueTriple)
{
    // Two refusals: a set with only two fields, then one with three whose last is text and cannot
    // be summed. The second must also say that the value is not a number.
    auto two = ResultSet::create(QStringLiteral("q1"), {field("a", Type::Character), field("b", Type::Character)});
    EXPECT_FALSE(crossTab(*two).ok());
    auto text = ResultSet::create(QStringLiteral("q1"),
                                  {field("a", Type::Character), field("b", Type::Character), field("c", Type::Character)});
    const IoResult<CrossTable> refused = crossTab(*text);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().contains(QStringLiteral("nem szám")));
}

}  // namespace
}  // namespace tav
