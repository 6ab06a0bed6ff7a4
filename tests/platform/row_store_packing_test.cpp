// The rows of a store are kept packed; every value must come back exactly as
// it went in, through appends, replacements, packing and the arena's compaction.

#include "platform/rows/row_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tav;

namespace {

struct Kept {
    const char *what;
    Value value;
};

// Values at the edges of each way of packing a field.
std::vector<Kept> edgeValues()
{
    const Int128 beyond64 = Int128(std::numeric_limits<std::int64_t>::max()) * 1000 + 7;
    return {
        {"null", Value()},
        {"false", Value::logical(false)},
        {"true", Value::logical(true)},
        {"empty text", Value::character(QStringLiteral(""))},
        {"null text", Value::character(QString())},
        {"blanks", Value::character(QStringLiteral("   "))},
        {"eight bytes, in the field itself", Value::character(QStringLiteral("Győr ház"))},
        {"nine bytes, in the arena", Value::character(QStringLiteral("Győr háza"))},
        {"Hungarian letters", Value::character(QStringLiteral("Árvíztűrő tükörfúrógép ŐŰőű"))},
        {"a letter outside code page 1250", Value::character(QStringLiteral("Fő utca € Ω"))},
        {"short, outside code page 1250", Value::character(QStringLiteral("Ω"))},
        {"a pair of surrogates", Value::character(QString::fromUtf8("napló \xF0\x9F\x93\x92"))},
        {"a lone surrogate", Value::character(QString(QChar(0xD800)) + QStringLiteral("x"))},
        {"a NUL character", Value::character(QStringLiteral("a") + QChar(0) + QStringLiteral("b"))},
        {"memo", Value::memo(QStringLiteral("több\nsoros\tmegjegyzés"))},
        {"empty memo", Value::memo(QString())},
        {"memo larger than a chunk", Value::memo(QString(300000, u'ő'))},
        {"zero with two decimals", Value::number(Decimal::fromUnits(0, 2))},
        {"negative, two decimals", Value::number(Decimal::fromUnits(-12345, 2))},
        {"eighteen decimals", Value::number(Decimal::fromUnits(1, 18))},
        {"int64 edge", Value::number(Decimal::fromUnits(std::numeric_limits<std::int64_t>::min(), 0))},
        {"units beyond 64 bits", Value::number(Decimal::fromUnits(beyond64, 3))},
        {"negative units beyond 64 bits", Value::number(Decimal::fromUnits(-beyond64, 0))},
        {"currency", Value::currency(Decimal::fromUnits(-10001, 4))},
        {"float", Value::floating(-0.125)},
        {"negative zero float", Value::floating(-0.0)},
        {"integer max", Value::integer(std::numeric_limits<std::int64_t>::max())},
        {"integer min", Value::integer(std::numeric_limits<std::int64_t>::min())},
        {"date", Value::date(Date::fromYmd(2026, 12, 27))},
        {"empty date", Value::date(Date())},
        {"datetime", Value::dateTime(DateTime::fromParts(Date::fromYmd(1999, 1, 2), 3723004))},
        {"empty datetime", Value::dateTime(DateTime())},
        {"short blob", Value::binary(QByteArray("\x00\x01\xff", 3))},
        {"empty general", Value::binary(QByteArray(), Type::General)},
        {"long blob", Value::binary(QByteArray(5000, '\x80'))},
    };
}

// Same type, same content, and what equality does not see: a decimal's scale,
// a text's nullness, a float's sign.
void expectSame(const Value &got, const Value &want, const char *what)
{
    EXPECT_EQ(got.type(), want.type()) << what;
    EXPECT_TRUE(got == want || (want.type() == Type::Float && got.toDouble() == want.toDouble())) << what;
    if (want.isNumeric() && want.type() != Type::Float && want.type() != Type::Integer) {
        EXPECT_EQ(got.toDecimal().scale(), want.toDecimal().scale()) << what;
    }
    if (want.isText()) {
        EXPECT_EQ(got.text().isNull(), want.text().isNull()) << what;
    }
    if (want.type() == Type::Float) {
        EXPECT_EQ(std::signbit(got.toDouble()), std::signbit(want.toDouble())) << what;
    }
}

TEST(RowStorePacking, EveryKindOfValueComesBackExactly)
{
    const std::vector<Kept> values = edgeValues();
    RowStore store({{QStringLiteral("v"), Type::Memo, 0, 0, true, false}});
    for (const Kept &k : values)
        store.appendLoaded({k.value});
    ASSERT_EQ(store.rowCount(), int(values.size()));
    for (int i = 0; i < store.rowCount(); ++i)
        expectSame(store.value(i, 0), values[std::size_t(i)].value, values[std::size_t(i)].what);
}

// Readers of many rows refill one Value in place: whatever it held before (a
// text of another length, a decimal of another scale, currency for a number,
// a date for a datetime), it must come out as a fresh copy would.
TEST(RowStorePacking, AValueRefilledInPlaceMatchesAFreshCopy)
{
    const std::vector<Kept> values = edgeValues();
    RowStore store({{QStringLiteral("v"), Type::Memo, 0, 0, true, false}});
    for (const Kept &k : values)
        store.appendLoaded({k.value});
    for (std::size_t before = 0; before < values.size(); ++before) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            Value slot;
            store.read(int(before), 0, slot);
            store.read(int(i), 0, slot);
            SCOPED_TRACE(values[before].what);
            expectSame(slot, values[i].value, values[i].what);
        }
    }
}

TEST(RowStorePacking, ReplacedRowsKeepTheirNeighboursThroughCompaction)
{
    // Two thousand rows span two blocks; rewriting a large memo many times leaves
    // megabytes of replaced text behind, which the arena compacts away.
    const FieldList fields = {{QStringLiteral("kod"), Type::Character, 12},
                              {QStringLiteral("osszeg"), Type::Numeric, 14, 2},
                              {QStringLiteral("megj"), Type::Memo}};
    RowStore store(fields);
    const auto row = [](int i, int round) {
        return Row{Value::character(QString::number(i).leftJustified(12)),
                   Value::number(Decimal::fromUnits(Int128(i) * 100 + round, 2)),
                   Value::memo(QString(i == 7 ? 200000 : 20, QChar(u'a' + round % 26)))};
    };
    for (int i = 0; i < 2000; ++i)
        store.appendLoaded(row(i, 0), i % 3 == 0);
    for (int round = 1; round <= 60; ++round) {
        ASSERT_TRUE(store.replaceRow(8, row(7, round))) << store.lastError().toStdString();
        ASSERT_TRUE(store.replace(1500, 2, Value::memo(QStringLiteral("kör %1").arg(round))));
    }
    for (int i = 0; i < 2000; ++i) {
        const Row want = i == 7 ? row(7, 60) : row(i, 0);
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(store.value(i, c), want[c]) << "row " << i << " column " << c;
        const Value memo = i == 1499 ? Value::memo(QStringLiteral("kör 60")) : want[2];
        EXPECT_EQ(store.value(i, 2), memo) << "row " << i;
        EXPECT_EQ(store.isDeleted(i), i % 3 == 0) << "row " << i;
    }
}

TEST(RowStorePacking, PackAndRefusedAppendKeepValuesAndMarks)
{
    RowStore store({{QStringLiteral("nev"), Type::Character, 10}, {QStringLiteral("db"), Type::Integer, 4}});
    for (int i = 0; i < 1030; ++i)  // the last rows open a second block
        store.appendLoaded({Value::character(QStringLiteral("név %1").arg(i).leftJustified(10)), Value::integer(i)}, i % 2);
    ASSERT_TRUE(store.pack());
    ASSERT_EQ(store.rowCount(), 515);
    for (int i = 0; i < store.rowCount(); ++i) {
        EXPECT_EQ(store.value(i, 1), Value::integer(2 * i)) << i;
        EXPECT_EQ(store.value(i, 0), Value::character(QStringLiteral("név %1").arg(2 * i).leftJustified(10))) << i;
        EXPECT_FALSE(store.isDeleted(i));
    }
    // A value that does not fit leaves the rows as they were.
    EXPECT_EQ(store.append({Value::character(QStringLiteral("x")), Value::character(QStringLiteral("nem szám"))}), 0);
    EXPECT_EQ(store.rowCount(), 515);
    ASSERT_TRUE(store.zap());
    EXPECT_EQ(store.rowCount(), 0);
    EXPECT_EQ(store.append({Value::character(QStringLiteral("új"))}), 1);
    EXPECT_EQ(store.value(0, 0), Value::character(QStringLiteral("új").leftJustified(10)));
    EXPECT_EQ(store.value(0, 1), Value::integer(0));
}

}  // namespace
