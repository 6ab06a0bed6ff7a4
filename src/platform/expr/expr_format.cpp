/*
 * Converts numbers to text and text to numbers. Rounding is done in one place, fixedText(), and
 * formatStr() and numberPicture() only lay out the digits it returns. transformValue() splits a
 * mask into codes and picture and picks the number or text layout by the value's type. The fn
 * functions at the end check arguments and limits, then hand over to these.
 */
#include "platform/expr/expr_format.h"

#include "platform/expr/expr_builtins.h"
#include "platform/expr/expr_ops.h"

#include <cmath>

namespace tav {

namespace {

// The number with exactly `decimals` decimals, rounded half away from zero.
QString fixedText(const Value &number, int decimals)
{
    if (number.type() == Type::Float) {
        const double v = number.toDouble();
        // Infinities, NaN and values from 1e20 up bypass Decimal and are formatted directly from
        // the double.
        if (!std::isfinite(v) || std::fabs(v) >= 1e20)
            return QString::number(v, 'f', decimals);
        // Going through 15 digits rounds the number as it reads: 2.675 with 2 decimals gives 2.68,
        // although the double itself lies slightly lower.
        return Decimal::fromDouble(v, 15).rounded(decimals).toString(decimals);
    }
    return expr::decimalOf(number).rounded(decimals).toString(decimals);
}

bool isZero(const Value &number)
{
    return number.type() == Type::Float ? number.toDouble() == 0 : expr::decimalOf(number).isZero();
}

bool isDigitSlot(QChar c) { return c == u'9' || c == u'#'; }
bool isTextSlot(QChar c) { return isDigitSlot(c) || c == u'X' || c == u'x' || c == u'!' || c == u'A' || c == u'N'; }

// Fills the whole part from right to left, then the decimals from left to right. For -1234.5 in
// "999,999.99" there are 6 whole slots and 2 decimals, the digits are "1234" and "50", and the
// result is " -1,234.50".
QString numberPicture(const Value &number, const QString &picture)
{
    const qsizetype point = picture.indexOf(u'.');
    const qsizetype intEnd = point < 0 ? picture.size() : point;
    const qsizetype intSlots = std::count_if(picture.begin(), picture.begin() + intEnd, isDigitSlot);
    const int decimals = int(std::min<qsizetype>(
        std::count_if(picture.begin() + intEnd, picture.end(), isDigitSlot), Decimal::kMaxScale));
    const QString text = fixedText(number, decimals);
    const QString unsignedText = text.startsWith(u'-') ? text.mid(1) : text;
    const qsizetype textPoint = unsignedText.indexOf(u'.');
    QString digits = textPoint < 0 ? unsignedText : unsignedText.left(textPoint);
    const QString fraction = textPoint < 0 ? QString() : unsignedText.mid(textPoint + 1);
    const bool negative = text.startsWith(u'-');
    // A picture such as ".99" has no slot for the leading zero; dropping it lets 0.5 print as
    // ".50" instead of stars.
    if (digits == u"0" && intSlots == 0)
        digits.clear();
    // The minus sign needs a digit slot of its own, so -5 does not fit in "9".
    if (digits.size() + (negative ? 1 : 0) > intSlots)
        return QString(picture.size(), u'*');
    QString out = picture;
    qsizetype left = digits.size();
    bool signPending = negative;
    for (qsizetype i = intEnd - 1; i >= 0; --i) {
        if (isDigitSlot(picture[i])) {
            if (left > 0)
                out[i] = digits[--left];
            else if (signPending) {
                out[i] = u'-';
                signPending = false;
            } else
                out[i] = u' ';
        } else if (picture[i] == u',') {
            out[i] = left > 0 ? u',' : u' ';
        }
    }
    qsizetype f = 0;
    // Slots beyond the decimals that were produced, possible when the count was capped at
    // kMaxScale, get zeros.
    for (qsizetype i = intEnd + 1; i < picture.size(); ++i)
        if (isDigitSlot(picture[i]))
            out[i] = f < fraction.size() ? fraction[f++] : u'0';
    return out;
}

// Copied mask characters use up no input. "abcd" in "!X-X" gives "Ab-c": the surplus "d" is
// dropped, while a text that is too short is filled with blanks.
QString textPicture(const QString &s, const QString &picture)
{
    QString out;
    out.reserve(picture.size());
    qsizetype next = 0;
    for (const QChar c : picture) {
        if (!isTextSlot(c)) {
            out += c;
            continue;
        }
        const QChar ch = next < s.size() ? s[next++] : QChar(u' ');
        out += c == u'!' ? ch.toUpper() : ch;
    }
    return out;
}

}  // namespace

QString formatStr(const Value &number, int width, int decimals)
{
    decimals = std::clamp(decimals, 0, int(Decimal::kMaxScale));
    QString s = fixedText(number, decimals);
    // Each pass rounds the original number again, never the shortened text. With width 5, 123.456
    // goes from "123.456" to "123.46" to "123.5".
    while (s.size() > width && decimals > 0)
        s = fixedText(number, --decimals);
    if (s.size() > width)
        return QString(width, u'*');
    return s.rightJustified(width, u' ');
}

QString transformValue(const Value &value, const QString &mask)
{
    QString codes, picture = mask;
    if (mask.startsWith(u'@')) {
        const qsizetype blank = mask.indexOf(u' ');
        // For "@Z 999" the codes are "Z" and the picture "999"; without a blank the whole rest is
        // codes and the picture is empty.
        codes = mask.mid(1, blank < 0 ? -1 : blank - 1).toUpper();
        picture = blank < 0 ? QString() : mask.mid(blank + 1);
    }
    if (value.isNumeric()) {
        // Tests the value before rounding, so 0.001 in "9.99" still prints as a number.
        if (codes.contains(u'Z') && isZero(value))
            return QString(picture.size(), u' ');
        QString out = picture.isEmpty() ? value.toDisplayString() : numberPicture(value, picture);
        if (codes.contains(u'B'))
            out = out.trimmed().leftJustified(out.size(), u' ');
        if (codes.contains(u'T'))
            out = out.trimmed();
        return out;
    }
    QString s = value.toDisplayString();
    if (codes.contains(u'T'))
        s = s.trimmed();
    // Dates, logicals and other values that are not text ignore the picture.
    if (!picture.isEmpty() && value.isText())
        s = textPicture(s, picture);
    return codes.contains(u'!') ? s.toUpper() : s;
}

// Reads the longest plain number and ignores what follows: "12abc" gives 12 and "1e3" gives 1, as
// exponents are not recognised.
Value readNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    const auto isAsciiDigit = [&](qsizetype k) { return k < text.size() && text[k] >= u'0' && text[k] <= u'9'; };
    bool digits = false;
    for (; isAsciiDigit(i); ++i)
        digits = true;
    // A point counts only with a digit on at least one side, so "5." and ".5" are numbers but "."
    // is not.
    if (i < text.size() && text[i] == u'.' && (digits || isAsciiDigit(i + 1)))
        for (++i; isAsciiDigit(i); ++i)
            digits = true;
    if (!digits)
        return Value::number(0);
    const QString literal = text.mid(start, i - start);
    const auto d = Decimal::parse(literal);
    // A literal outside the exact range becomes a floating value instead of failing.
    if (d && expr::isExactRange(*d))
        return Value::number(*d);
    return Value::floating(literal.toDouble());
}

namespace expr {

Value fnStr(FunctionContext &fc, Args a)
{
    if (anyNull(a))
        return Value();
    if (!numberArg(fc, a, 0))
        return Value();
    const auto width = a.size() > 1 ? intArg(fc, a, 1) : std::optional<std::int64_t>(10);
    // Skipped when the width was already rejected, so a bad width is the one error reported.
    const auto decimals = a.size() > 2 && width ? intArg(fc, a, 2) : std::optional<std::int64_t>(0);
    if (!width || !decimals)
        return Value();
    if (*width < 1 || *width > 255) {
        fc.fail(QStringLiteral("a hossz 1 és 255 között lehet"));
        return Value();
    }
    // Clamped while still 64 bits wide, since intArg() can return values that do not fit an int.
    return Value::character(formatStr(a[0], int(*width), int(std::clamp<std::int64_t>(*decimals, 0, 18))));
}

Value fnVal(FunctionContext &fc, Args a)
{
    if (anyNull(a))
        return Value();
    const auto s = textArg(fc, a, 0);
    return s ? readNumber(*s) : Value();
}

Value fnTransform(FunctionContext &fc, Args a)
{
    // A null mask counts as no mask, and a null value is formatted rather than returned as null.
    if (a.size() < 2 || a[1].isNull())
        return Value::character(transformValue(a[0], QString()));
    const auto mask = textArg(fc, a, 1);
    if (!mask)
        return Value();
    if (mask->size() > 1024) {
        fc.fail(QStringLiteral("túl hosszú maszk"));
        return Value();
    }
    return Value::character(transformValue(a[0], *mask));
}

}  // namespace expr
}  // namespace tav
