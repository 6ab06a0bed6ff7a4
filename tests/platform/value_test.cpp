/*
 * Pins down how values behave: decimal arithmetic, rounding and parsing, loose, exact and
 * Hungarian text comparison, ordering across types, blanks, and dates as text. Most tests walk a
 * table of inputs and expected results and print the failing input. Decimals are compared as
 * printed text, so the number of decimals counts as well: 1000000.0000 and 1000000 would be
 * different results.
 */
#include "platform/value/value.h"

#include <gtest/gtest.h>

using namespace tav;

namespace {

// The text must be a valid number, since the parse result is dereferenced at once. Inputs meant to
// be rejected go to Decimal::parse directly.
Decimal dec(const char *s)
{
    return *Decimal::parse(QString::fromLatin1(s));
}

TEST(Decimal, ArithmeticIsExact)
{
    struct Case { const char *a, *b; char op; const char *expected; };
    // Sums and differences keep the decimals of the longer operand, hence 1000000.0000. A quotient
    // that doesn't end is cut to ten decimals, as in 10 / 3.
    const Case cases[] = {
        {"0.1", "0.2", '+', "0.3"},
        {"1000000.0001", "0.0001", '-', "1000000.0000"},
        {"19.99", "3", '*', "59.97"},
        {"10", "3", '/', "3.3333333333"},
        {"-2.5", "0.5", '*', "-1.25"},
        {"123456789012345.6789", "1", '+', "123456789012346.6789"},
    };
    for (const Case &c : cases) {
        Decimal r;
        switch (c.op) {
        case '+': r = dec(c.a) + dec(c.b); break;
        case '-': r = dec(c.a) - dec(c.b); break;
        case '*': r = dec(c.a) * dec(c.b); break;
        default: r = Decimal::divide(dec(c.a), dec(c.b)); break;
        }
        EXPECT_EQ(r.toString(), QString::fromLatin1(c.expected)) << c.a << c.op << c.b;
    }
}

TEST(Decimal, RoundsHalfAwayFromZero)
{
    struct Case { const char *in; int decimals; const char *expected; };
    const Case cases[] = {
        {"2.345", 2, "2.35"}, {"-2.345", 2, "-2.35"}, {"2.344", 2, "2.34"},
        {"0.5", 0, "1"}, {"-0.5", 0, "-1"}, {"1250", -2, "1300"}, {"7", 2, "7.00"},
    };
    // Negative decimals round to the left of the point: 1250 at -2 lies halfway between 1200 and
    // 1300 and goes away from zero to 1300. Scale and printed decimals can't be negative, so both
    // are held at 0 there. A larger scale pads, so 7 becomes 7.00.
    for (const Case &c : cases)
        EXPECT_EQ(dec(c.in).withScale(std::max(c.decimals, 0)).rounded(c.decimals).toString(c.decimals < 0 ? 0 : c.decimals),
                  QString::fromLatin1(c.expected)) << c.in;
}

TEST(Decimal, ParsesAndRejects)
{
    EXPECT_EQ(dec(" 12,50 ").toString(), QStringLiteral("12.50"));
    EXPECT_EQ(dec("1e3").toString(), QStringLiteral("1000"));
    EXPECT_EQ(dec("-.5").toString(), QStringLiteral("-0.5"));
    for (const char *bad : {"", "abc", "1.2.3", "--1", "1e", "."})
        EXPECT_FALSE(Decimal::parse(QString::fromLatin1(bad))) << bad;
    // Division by zero yields zero, not an error.
    EXPECT_TRUE(Decimal::divide(dec("1"), dec("0")).isZero());
    EXPECT_EQ(Decimal::fromDouble(0.1).toString(), QStringLiteral("0.1"));
}

TEST(TextComparison, NonExactAndExact)
{
    struct Case { const char *left, *right; bool loose, exact; };
    // Loose equality asks whether the left text begins with the right one, so swapping the sides
    // changes the answer and an empty right side matches. Exact equality counts trailing blanks
    // too.
    const Case cases[] = {
        {"abc", "ab", true, false},
        {"ab", "abc", false, false},
        {"abc", "", true, false},
        {"abc", "abc", true, true},
        {"abc  ", "abc", true, false},
        {"abc", "abc  ", false, false},
        {"Abc", "abc", false, false},
    };
    for (const Case &c : cases) {
        const QString l = QString::fromLatin1(c.left), r = QString::fromLatin1(c.right);
        EXPECT_EQ(text::nonExactEquals(l, r), c.loose) << c.left << " = " << c.right;
        EXPECT_EQ(text::exactEquals(l, r), c.exact) << c.left << " == " << c.right;
    }
    EXPECT_TRUE(text::equalsTrimmed(QStringLiteral("abc  "), QStringLiteral("abc")));
}

TEST(TextComparison, HungarianOrderTreatsDoubleLettersAsLetters)
{
    struct Case { const char *before, *after; };
    // By single characters csak would precede cukor, as s comes before u; here cs is a letter of
    // its own after c. Likewise ö follows o, so ozon precedes öt although z comes after t.
    const Case cases[] = {
        {"cukor", "csak"},   {"gumi", "gyár"},   {"dzsessz", "dzsungel"},
        {"dudál", "dzadag"}, {"dzéta", "dzsem"}, {"lusta", "lyuk"},
        {"nulla", "nyúl"},   {"sült", "szál"},   {"tükör", "tyúk"},
        {"zuhany", "zsák"},  {"alma", "álom"},   {"ozon", "öt"},
    };
    for (const Case &c : cases) {
        const QString a = QString::fromUtf8(c.before), b = QString::fromUtf8(c.after);
        EXPECT_LT(text::collate(a, b), 0) << c.before << " < " << c.after;
        // Sort keys must give the same order as collate, or sorting by key would disagree with
        // direct comparison.
        EXPECT_LT(text::sortKey(a), text::sortKey(b)) << c.before << " < " << c.after;
    }
    EXPECT_EQ(text::collate(QStringLiteral("abc   "), QStringLiteral("abc")), 0);
}

TEST(ValueCompare, NullEmptyAndMixedTypes)
{
    // Empty and null are separate states: a date without a day is empty but not null, and null
    // isn't empty.
    const Value emptyDate = Value::date(Date());
    EXPECT_FALSE(emptyDate.isNull());
    EXPECT_TRUE(emptyDate.isEmpty());
    EXPECT_FALSE(Value::null().isEmpty());
    EXPECT_EQ(compare(Value::null(), Value::number(1)), Ordering::Unordered);
    // Equality with null is itself null, not false.
    EXPECT_TRUE(equalsLoose(Value::null(), Value::number(1)).isNull());
    EXPECT_EQ(compare(emptyDate, Value::date(Date::fromYmd(2026, 1, 1))), Ordering::Less);
    EXPECT_EQ(compare(Value::integer(3), Value::number(dec("3.00"))), Ordering::Equal);
    EXPECT_EQ(compare(Value::currency(dec("1.5")), Value::floating(1.25)), Ordering::Greater);
    EXPECT_EQ(compare(Value::character(QStringLiteral("a")), Value::number(1)), Ordering::Unordered);
    EXPECT_TRUE(equalsLoose(Value::character(QStringLiteral("Kovács")), Value::character(QStringLiteral("Kov"))).toBool());
    // A date compares with a date-time as midnight of that day.
    EXPECT_EQ(compare(Value::date(Date::fromYmd(2026, 3, 1)), Value::dateTime(DateTime::parse(QStringLiteral("2026.03.01 00:00")))),
              Ordering::Equal);
}

TEST(ValueBlank, EachTypeHasItsBlank)
{
    EXPECT_EQ(Value::blank(Type::Character, 5).text(), QStringLiteral("     "));
    for (Type t : {Type::Logical, Type::Character, Type::Memo, Type::Numeric, Type::Float, Type::Integer,
                   Type::Currency, Type::Date, Type::DateTime, Type::Blob})
        EXPECT_TRUE(Value::blank(t, 3).isEmpty()) << char(t);
}

TEST(DateText, ReadsAndPrintsDottedDates)
{
    EXPECT_EQ(Date::parse(QStringLiteral("2026.02.28")).toString(), QStringLiteral("2026.02.28"));
    EXPECT_EQ(Date::parse(QStringLiteral("2026-02-28")).toString(), QStringLiteral("2026.02.28"));
    for (const char *bad : {"2026.02.30", "26.02.28", "", "abcd.ef.gh", "2026.02.28x"})
        EXPECT_TRUE(Date::parse(QString::fromLatin1(bad)).isEmpty()) << bad;
    // An empty date prints as ten blanks, the width of a dotted date.
    EXPECT_EQ(Date().toString(), QString(10, u' '));
    EXPECT_EQ(DateTime::parse(QStringLiteral("2026.12.27 13:05")).toString(), QStringLiteral("2026.12.27 13:05:00"));
    EXPECT_TRUE(DateTime::parse(QStringLiteral("2026.12.27 25:00")).isEmpty());
}

}  // namespace
