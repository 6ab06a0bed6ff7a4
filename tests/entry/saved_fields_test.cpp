/*
 * Checks, without a database, the three rules applied to field values when a row is saved:
 * loggedText() makes the text of an old value for the change log, fittedNumber() rounds a number
 * to its column and rejects one that is too wide, and leftOutOfInsert() tells which values an
 * insert can omit. The tests run over tables of values with their expected results.
 */
#include "entry/saved_fields.h"

#include <gtest/gtest.h>

namespace tav {
namespace {

Value number(const char *text)
{
    return Value::number(*Decimal::parse(QString::fromLatin1(text)));
}

TEST(SavedFields, OldValuesAreLoggedByTheirDictionaryType)
{
    // Two blanks, 60 a and 18 b make 80 characters. The first 50 are the blanks and 48 a, and
    // trimming leaves 48 a. Trimming before cutting would give 50.
    const QString eighty = QStringLiteral("  ") + QString(60, u'a') + QString(18, u'b');
    struct Case {
        const char *what;
        Value value;
        // The dictionary type selects the format. 'X' stands for a type without a format of its
        // own, where the value's display form is used.
        char type;
        int dec;
        QString text;
    };
    // Numbers get at least two decimals, so 7 with dec 0 becomes 7.00, and they are rounded:
    // -3.456 gives -3.46. The time is built in milliseconds as 14:05:59 and logged as 14:05, so
    // seconds are cut off, not rounded up.
    const Case cases[] = {
        {"a number with 2 decimals", number("1234.5"), 'N', 2, QStringLiteral("1234.50")},
        {"a whole number still gets 2", number("7"), 'N', 0, QStringLiteral("7.00")},
        {"more decimals are kept", number("0.12345"), 'N', 5, QStringLiteral("0.12345")},
        {"a large number does not overflow", number("123456789012345.67"), 'N', 2, QStringLiteral("123456789012345.67")},
        {"a negative number", number("-3.456"), 'N', 2, QStringLiteral("-3.46")},
        {"currency", Value::currency(*Decimal::parse(QStringLiteral("1.2345"))), 'Y', 4, QStringLiteral("1.2345")},
        {"an integer", Value::integer(10000000000LL), 'I', 0, QStringLiteral("10000000000")},
        {"true", Value::logical(true), 'L', 0, QStringLiteral(".T.")},
        {"false", Value::logical(false), 'L', 0, QStringLiteral(".F.")},
        {"80 characters keep their first 50, trimmed", Value::character(eighty), 'C', 0, QString(48, u'a')},
        {"a memo likewise", Value::memo(QStringLiteral(" szöveg  ")), 'M', 0, QStringLiteral("szöveg")},
        {"a date", Value::date(Date::fromYmd(2026, 3, 1)), 'D', 0, QStringLiteral("2026.03.01")},
        {"the empty date", Value::date(Date()), 'D', 0, QString()},
        {"a date-time without seconds",
         Value::dateTime(DateTime::fromParts(Date::fromYmd(2026, 3, 1), ((14 * 60 + 5) * 60 + 59) * 1000)), 'T', 0,
         QStringLiteral("2026.03.01 14:05")},
        {"the empty date-time", Value::dateTime(DateTime()), 'T', 0, QString()},
        {"another type by its display form", Value::logical(true), 'X', 0, QStringLiteral(".T.")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(loggedText(c.value, QChar::fromLatin1(c.type), c.dec), c.text) << c.what;
}

TEST(SavedFields, ANumberIsFittedToItsDictionaryWidth)
{
    struct Case {
        const char *value;
        // len counts the whole text including sign and decimal point: -999999.99 has exactly 10
        // characters and fits, while -9999999.99 has 11 and does not.
        int len, dec;
        const char *fitted;  // nullptr: does not fit
    };
    const Case cases[] = {
        {"12.5", 10, 2, "12.50"},
        {"1234567.891", 10, 2, "1234567.89"},
        {"9999999.995", 10, 2, nullptr},  // rounds up to 11 characters
        {"-999999.99", 10, 2, "-999999.99"},
        {"-9999999.99", 10, 2, nullptr},
        {"123", 3, 0, "123"},
        {"1234", 3, 0, nullptr},
    };
    for (const Case &c : cases) {
        const std::optional<Value> fitted = fittedNumber(number(c.value), c.len, c.dec);
        // For a number that does not fit there is no value to look at, so the case ends here.
        if (!c.fitted) {
            EXPECT_FALSE(fitted) << c.value;
            continue;
        }
        ASSERT_TRUE(fitted) << c.value;
        EXPECT_EQ(fitted->type(), Type::Numeric) << "an exact decimal, not a text or a float";
        EXPECT_EQ(fitted->toDecimal().toString(c.dec), QString::fromLatin1(c.fitted));
    }
}

// Zero, blanks, false and empty dates count as empty. A negative number or a text with a leading
// blank is a given value and must be sent.
TEST(SavedFields, AnInsertLeavesOutEmptyValuesOnly)
{
    for (const Value &empty : {Value(), Value::number(0), Value::character(QStringLiteral("   ")), Value::logical(false),
                               Value::date(Date()), Value::dateTime(DateTime())})
        EXPECT_TRUE(leftOutOfInsert(empty)) << empty.toDisplayString().toStdString();
    for (const Value &given : {Value::number(-1), Value::character(QStringLiteral(" x")), Value::logical(true),
                               Value::date(Date::fromYmd(2026, 1, 1))})
        EXPECT_FALSE(leftOutOfInsert(given)) << given.toDisplayString().toStdString();
}

}  // namespace
}  // namespace tav
