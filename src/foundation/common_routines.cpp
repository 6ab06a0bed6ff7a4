/*
 * Converts amounts, document numbers, dates and text between the forms that programs hold and the
 * forms that people or printers read. The functions share only constant word tables and keep no
 * state, so they can be called in any order. Some build on others: ctodd completes the century and
 * hands over to cstod, while betuszam assembles its text from three-digit groups. Several answer
 * blank input with an empty or blank value instead of an error, so the caller has to test for
 * that.
 */
#include "foundation/common_routines.h"

#include "platform/core/codepage.h"

#include <array>

namespace tav {

namespace {

const std::array<const char *, 10> kOnes = {"", "egy", "kettő", "három", "négy", "öt", "hat", "hét", "nyolc", "kilenc"};
const std::array<const char *, 10> kTensAlone = {"", "tíz", "húsz", "harminc", "negyven", "ötven", "hatvan", "hetven", "nyolcvan", "kilencven"};
// Only ten and twenty change their form before a unit: 10 is 'tíz' but 11 is 'tizenegy', 20 is
// 'húsz' but 21 is 'huszonegy'. The other tens are the same in both tables.
const std::array<const char *, 10> kTensJoined = {"", "tizen", "huszon", "harminc", "negyven", "ötven", "hatvan", "hetven", "nyolcvan", "kilencven"};

QString word(const std::array<const char *, 10> &table, int digit)
{
    // The index is not checked, so `digit` must be 0 to 9; betuszam ensures this by splitting a
    // non-negative number with % 10.
    return QString::fromUtf8(table[std::size_t(digit)]);
}

// Hundreds + tens + units of one group of three digits.
QString groupWords(int hundreds, int tens, int units)
{
    // Stays empty when the three digits are 0; betuszam relies on that to leave out a group and
    // its hyphen.
    QString s;
    if (hundreds > 0)
        s += word(kOnes, hundreds) + QStringLiteral("száz");
    if (tens > 0)
        s += word(units > 0 ? kTensJoined : kTensAlone, tens);
    if (units > 0)
        s += word(kOnes, units);
    return s;
}

QString upperFirst(QString s)
{
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return s;
}

// STR(n, 4): right-aligned in four places, wider when it does not fit.
QString str4(std::int64_t n)
{
    return QString::number(n).rightJustified(4, u' ');
}

}  // namespace

QString betuszam(const Decimal &osszegm)
{
    // The modulo keeps the lowest ten digits, as many as d[] has places for; higher digits are
    // dropped silently.
    const std::int64_t whole = osszegm.abs().toInt64() % 10'000'000'000LL;
    int d[11] = {};  // d[1] units ... d[10] thousand millions
    std::int64_t rest = whole;
    for (int i = 1; i <= 10; ++i, rest /= 10)
        d[i] = int(rest % 10);

    const QString ones = groupWords(d[3], d[2], d[1]);
    QString thousands = groupWords(d[6], d[5], d[4]);
    QString millions = groupWords(d[9], d[8], d[7]);
    QString milliards;

    // A hyphen follows the thousands only above 2000 and when something comes after them: 2345
    // gives 'Kettőezer-háromszáznegyvenöt', 1500 gives 'Egyezerötszáz' and 2000 gives 'Kettőezer'.
    if (d[4] || d[5] || d[6])
        thousands += (whole > 2000 && !ones.isEmpty()) ? QStringLiteral("ezer-") : QStringLiteral("ezer");
    // The millions need to know whether anything follows in the six lower digits, not just in the
    // next group: 5 000 001 is 'Ötmillió-egy' although its thousands are empty.
    const bool lowerSixNonZero = d[1] || d[2] || d[3] || d[4] || d[5] || d[6];
    if (d[7] || d[8] || d[9])
        millions += (whole > 1'000'000 && lowerSixNonZero) ? QStringLiteral("millió-") : QStringLiteral("millió");
    if (d[10]) {
        const bool lowerNineNonZero = lowerSixNonZero || d[7] || d[8] || d[9];
        milliards = word(kOnes, d[10]) +
                    ((whole > 1'000'000'000 && lowerNineNonZero) ? QStringLiteral("milliárd-") : QStringLiteral("milliárd"));
    }
    return upperFirst(milliards + millions + thousands + ones);
}

QString szback(const QString &xxx)
{
    const QString s = xxx.trimmed();
    if (s.isEmpty())
        return QString(7, u' ');
    const QString serial = s.left(6);
    // A missing or non-numeric year reads as 0 and so packs as 'A'.
    const int year = s.mid(6, 2).toInt();
    QChar yearChar;
    // Years 0 to 48 become consecutive characters from 'A', so '00012324' packs to 'Y000123' (65 +
    // 24 is 'Y'). Other years keep just their last digit, which szamatal reads back as 90 to 99.
    if (year >= 0 && year <= 48)
        yearChar = QChar(65 + year);
    else
        yearChar = QChar(u'0' + year % 10);
    return yearChar + serial;
}

QString szamatal(const QString &xxx)
{
    if (xxx.trimmed().isEmpty())
        return QString();
    if (xxx == QStringLiteral("---*---"))
        return QStringLiteral("- Nincs -");
    // The text is not trimmed here: the year character must come first and the serial must fill
    // the last six places.
    const QChar first = xxx[0];
    int year;
    if (first.isDigit())
        year = 90 + first.digitValue();
    else
        year = (int(first.unicode()) - 65 + 100) % 100;
    return xxx.right(6) + u'/' + QString::number(year).rightJustified(2, u'0');
}

QString pus(const Decimal &nxm, int egm, int tizm)
{
    tizm = std::max(tizm, 0);
    // Rounding comes before the split, so a carry into the whole part is grouped correctly: 999.96
    // with one decimal becomes '1 000.0'.
    const QString plain = nxm.rounded(tizm).withScale(tizm).toString(tizm);
    const qsizetype point = plain.indexOf(u'.');
    const QString whole = point < 0 ? plain : plain.left(point);
    const QString fraction = point < 0 ? QString() : plain.mid(point);
    // The sign groups as a digit would: -123456 gives '- 123 456'.
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        const qsizetype fromRight = whole.size() - i;
        if (i > 0 && fromRight % 3 == 0)
            grouped += u' ';
        grouped += whole[i];
    }
    // The width is a minimum: a longer number is not cut but pushes the column out.
    return (grouped + fraction).rightJustified(egm, u' ');
}

Decimal brutto(const Decimal &osszeg, const Decimal &szafa)
{
    const Decimal factor = Decimal::fromInt(1) + Decimal::divide(szafa, Decimal::fromInt(100), 10);
    // Rounded once, after the multiplication: 999 at 27 percent is 1268.73 and gives 1269.
    return (osszeg * factor).rounded(0);
}

Date cstod(const QString &cdate)
{
    const QString s = cdate.trimmed();
    if (s.size() != 8)
        return Date();
    return Date::parse(s.left(4) + u'.' + s.mid(4, 2) + u'.' + s.mid(6, 2));
}

Date ctodd(const QString &cdate)
{
    const QString s = cdate.trimmed();
    if (s.size() != 6)
        return Date();
    // A text comparison of two characters: '49' leads to 2049, '50' to 1950.
    const QString century = s.left(2) < QStringLiteral("50") ? QStringLiteral("20") : QStringLiteral("19");
    return cstod(century + s);
}

QString ctocd(const QString &cdate)
{
    // Neither trims nor checks the length: '240315' gives '24.03.15', and an empty text gives
    // '..'.
    return cdate.left(2) + u'.' + cdate.mid(2, 2) + u'.' + cdate.mid(4, 2);
}

Date lastday(Date dt)
{
    if (dt.isEmpty())
        return dt;
    const QDate d = dt.toQDate();
    return Date(QDate(d.year(), d.month(), d.daysInMonth()));
}

Date firstday(Date dt)
{
    if (dt.isEmpty())
        return dt;
    const QDate d = dt.toQDate();
    return Date(QDate(d.year(), d.month(), 1));
}

QString ud(Date mi)
{
    if (mi.isEmpty())
        return QString(10, u' ');
    return mi.toQDate().toString(u"yyyy-MM-dd");
}

QString napos(const Decimal &n, const QList<Decimal> &given)
{
    if (given.size() < 2)
        return QStringLiteral("1");
    // Bounds after the sixth are ignored and missing ones become 9999. With 30 and 60 given, 45
    // falls in '  31 -  60', 75 in '  61 -9999' and 10000 in '10000<'; negative values land in the
    // first bucket.
    QList<Decimal> bounds = given.mid(0, 6);
    while (bounds.size() < 6)
        bounds.append(Decimal::fromInt(9999));
    if (n <= bounds[0])
        return QStringLiteral("   0 -") + str4(bounds[0].toInt64());
    for (int i = 1; i < 6; ++i)
        if (n <= bounds[i])
            return str4(bounds[i - 1].toInt64() + 1) + QStringLiteral(" -") + str4(bounds[i].toInt64());
    return str4(bounds[5].toInt64() + 1) + u'<';
}

bool isempty(const Value &p0)
{
    return p0.isNull() || p0.isEmpty();
}

QByteArray wctopc(const QString &mit)
{
    return toCodePage(mit, CodePage::Cp852);
}

QByteArray wctopc852(const QString &mit)
{
    return toCodePage(mit, CodePage::Cp437);
}

std::optional<QByteArray> cpconvert2(int k1, int k2, const QByteArray &mit)
{
    const auto page = [](int number) -> std::optional<CodePage> {
        switch (number) {
        case 1250: return CodePage::Cp1250;
        case 852: return CodePage::Cp852;
        case 437: return CodePage::Cp437;
        default: return std::nullopt;
        }
    };
    const auto from = page(k1), to = page(k2);
    if (!from || !to)
        return std::nullopt;
    QByteArray out = convertCodePage(mit, *from, *to);
    out.replace(char(134), char(193));
    return out;
}

QByteArray UTF8(const QString &mi)
{
    QString s = mi;
    s.replace(u'&', QStringLiteral("és"));
    return s.toUtf8();
}

QString vag(const QString &xm, const QString &kodx, int h)
{
    // AT() counts from 1 and gives 0 when absent: the text starts at AT() + 7.
    const qsizetype at = kodx.isEmpty() ? -1 : xm.indexOf(kodx);
    // The distance is counted from the start of the match, whatever the length of `kodx`: a match
    // at index 0 reads from index 7, no match from index 6.
    const qsizetype start = (at < 0 ? 0 : at + 1) + 6;
    // The test on `h` matters because mid() takes a length of -1 as everything up to the end.
    return h > 0 ? xm.mid(start, h) : QString();
}

}  // namespace tav
