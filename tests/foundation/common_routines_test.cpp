/*
 * Checks the small conversion routines with tables of input and expected text: amounts in words,
 * packed document numbers, grouped figures, dates, ageing labels and printer code pages. The
 * routines are called directly, without a form or database, and the cases share no state.
 */
#include "foundation/common_routines.h"

#include <gtest/gtest.h>

using namespace tav;

namespace {

// The text must be a valid number, because the parsed result is dereferenced at once.
Decimal dec(const char *s)
{
    return *Decimal::parse(QString::fromLatin1(s));
}

TEST(Betuszam, SpellsAmountsInHungarian)
{
    struct Case { const char *amount; const char *words; };
    // Groups are joined by a hyphen above two thousand: 1500 is written in one piece, 2001 gets
    // the hyphen, and 2000 has nothing to join. The fraction of 2500.9 and the sign of -15 are
    // dropped.
    const Case cases[] = {
        {"0", ""},
        {"15", "Tizenöt"},
        {"100", "Egyszáz"},
        {"1500", "Egyezerötszáz"},
        {"2000", "Kettőezer"},
        {"2001", "Kettőezer-egy"},
        {"2500.9", "Kettőezer-ötszáz"},
        {"12345", "Tizenkettőezer-háromszáznegyvenöt"},
        {"1000000", "Egymillió"},
        {"1000001", "Egymillió-egy"},
        {"2000000", "Kettőmillió"},
        {"1234567", "Egymillió-kettőszázharmincnégyezer-ötszázhatvanhét"},
        {"2500000000", "Kettőmilliárd-ötszázmillió"},
        {"1000000000", "Egymilliárd"},
        {"50", "Ötven"},
        {"20", "Húsz"},
        {"21", "Huszonegy"},
        {"-15", "Tizenöt"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(betuszam(dec(c.amount)), QString::fromUtf8(c.words)) << c.amount;
}

TEST(DocumentNumber, PacksAndUnpacks)
{
    struct Case { const char *unpacked; const char *packed; const char *back; };
    // The last two digits become one leading character and the first six follow. For 05 that is A
    // moved on by 5, giving F; 32 likewise lands on a and 48 on q, while 98 gives the digit 8.
    // Blanks around the number are ignored.
    const Case cases[] = {
        {"00012305", "F000123", "000123/05"},
        {"00012398", "8000123", "000123/98"},
        {"00012300", "A000123", "000123/00"},
        {"00012325", "Z000123", "000123/25"},
        {"00012332", "a000123", "000123/32"},
        {"00012348", "q000123", "000123/48"},
        {" 00012305 ", "F000123", "000123/05"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(szback(QString::fromLatin1(c.unpacked)), QString::fromLatin1(c.packed)) << c.unpacked;
        // Unpacks the table's packed form and not the result above, so an error in one direction
        // cannot hide one in the other.
        EXPECT_EQ(szamatal(QString::fromLatin1(c.packed)), QString::fromLatin1(c.back)) << c.packed;
    }
    // No number packs to seven blanks, the same width as a packed number.
    EXPECT_EQ(szback(QString()), QString(7, u' '));
    EXPECT_EQ(szamatal(QString()), QString());
    EXPECT_EQ(szamatal(QStringLiteral("---*---")), QStringLiteral("- Nincs -"));
}

TEST(Pus, GroupsThousandsRightAligned)
{
    struct Case { const char *n; int width, decimals; const char *expected; };
    // Rounding comes before grouping: 999.995 becomes 1000.00 and so needs a separator. The minus
    // sign is followed by a blank, and the width of 11 includes both.
    const Case cases[] = {
        {"123456", 11, 0, "    123 456"},
        {"1234567", 11, 0, "  1 234 567"},
        {"1234.5", 11, 2, "   1 234.50"},
        {"-123456", 11, 0, "  - 123 456"},
        {"0", 5, 0, "    0"},
        {"999.995", 11, 2, "   1 000.00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pus(dec(c.n), c.width, c.decimals), QString::fromLatin1(c.expected)) << c.n;
}

TEST(DateRoutines, ConvertTextAndMonths)
{
    EXPECT_EQ(cstod(QStringLiteral("20260227")), Date::fromYmd(2026, 2, 27));
    // Seven digits are no full date, so the result is an empty date.
    EXPECT_TRUE(cstod(QStringLiteral("2026022")).isEmpty());
    // Two-digit years turn at 50: 49 is read as 2049 and 50 as 1950.
    EXPECT_EQ(ctodd(QStringLiteral("491231")), Date::fromYmd(2049, 12, 31));
    EXPECT_EQ(ctodd(QStringLiteral("500101")), Date::fromYmd(1950, 1, 1));
    EXPECT_EQ(ctocd(QStringLiteral("261227")), QStringLiteral("26.12.27"));
    EXPECT_EQ(lastday(Date::fromYmd(2024, 2, 10)), Date::fromYmd(2024, 2, 29));
    EXPECT_EQ(lastday(Date::fromYmd(2023, 2, 10)), Date::fromYmd(2023, 2, 28));
    EXPECT_EQ(firstday(Date::fromYmd(2012, 3, 17)), Date::fromYmd(2012, 3, 1));
    EXPECT_EQ(ud(Date::fromYmd(2026, 1, 5)), QStringLiteral("2026-01-05"));
}

TEST(Napos, LabelsAgeingBuckets)
{
    const QList<Decimal> bounds = {dec("30"), dec("60"), dec("90")};
    struct Case { const char *days; const char *label; };
    // A bound belongs to the bucket it closes, so 30 is still in the first and the next begins at
    // 30 + 1. Past the last bound there is one bucket up to 9999, and 10000 gets a label of its
    // own.
    const Case cases[] = {
        {"10", "   0 -  30"}, {"30", "   0 -  30"}, {"45", "  31 -  60"},
        {"90", "  61 -  90"}, {"91", "  91 -9999"}, {"10000", "10000<"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(napos(dec(c.days), bounds), QString::fromLatin1(c.label)) << c.days;
    // With a single bound the answer is a plain 1 instead of a range.
    EXPECT_EQ(napos(dec("5"), {dec("30")}), QStringLiteral("1"));
}

TEST(SmallConversions, IsemptyBruttoUtf8)
{
    EXPECT_TRUE(isempty(Value::null()));
    EXPECT_TRUE(isempty(Value::character(QStringLiteral("   "))));
    EXPECT_TRUE(isempty(Value::date(Date())));
    EXPECT_FALSE(isempty(Value::number(1)));
    EXPECT_EQ(brutto(dec("1000"), dec("27")), dec("1270"));
    // 333 * 1.27 is 422.91, so the gross amount is rounded to a whole number.
    EXPECT_EQ(brutto(dec("333"), dec("27")), dec("423"));
    // The ampersand is replaced by the Hungarian word és, whose é takes two bytes in UTF-8.
    EXPECT_EQ(UTF8(QStringLiteral("A & B")), QByteArray("A \xc3\xa9s B"));
}

TEST(CodePageRoutines, PrinterPagesByteForByte)
{
    // á é í ó ö ő ú ü ű Á in 852 and 437.
    const QString letters = QString::fromUtf8("áéíóöőúüűÁ");
    EXPECT_EQ(wctopc(letters), QByteArray("\xa0\x82\xa1\xa2\x94\x8b\xa3\x81\xfb\xb5"));
    EXPECT_EQ(wctopc852(QString::fromUtf8("áéö")), QByteArray("\xa0\x82\x94"));
    // 'Á' in 1250 is 193; 852 byte 134 is 'ć', which goes to 1250 as 230 and stays.
    EXPECT_EQ(cpconvert2(1250, 852, QByteArray("\xc1")), QByteArray("\xb5"));
    // The literal is split after \x86 because a hex escape would otherwise take the b as a further
    // digit.
    EXPECT_EQ(cpconvert2(852, 852, QByteArray("a\x86" "b")), QByteArray("a\xc1" "b"));
    // A page number that is not supported gives an empty result instead of unconverted bytes.
    EXPECT_FALSE(cpconvert2(1250, 999, QByteArray("x")));
}

}  // namespace
