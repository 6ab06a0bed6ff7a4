/*
 * Implements fixed-point arithmetic on a 128-bit count of units and a decimal scale, so 123.45 is
 * 12345 units at scale 2. Addition, subtraction and comparison first bring both operands to one
 * scale; multiplication and division work on the raw units and settle the scale of the result.
 * Wherever digits are dropped by rounding, divRound() decides the last one, while truncated() and
 * toInt64() simply cut.
 */
#include "platform/value/decimal.h"

#include <cmath>

namespace tav {

namespace {

// An n of zero or less gives 1, so callers work out a non-negative power first.
Int128 pow10(int n)
{
    Int128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// Divides with rounding half away from zero.
Int128 divRound(Int128 n, Int128 d)
{
    Int128 q = n / d;
    Int128 r = n % d;
    if (r < 0)
        r = -r;
    Int128 ad = d < 0 ? -d : d;
    // Integer division has already cut toward zero, so a remainder of at least half the divisor
    // moves q one step outward: 7 / 2 goes from 3 to 4. The sign comes from the operands because q
    // may be 0, as in -1 / 2, which gives -1.
    if (2 * r >= ad)
        q += ((n < 0) != (d < 0)) ? -1 : 1;
    return q;
}

// Brings both operands to the larger scale.
void align(const Decimal &a, const Decimal &b, Int128 &ua, Int128 &ub, int &scale)
{
    scale = std::max(a.scale(), b.scale());
    // Only multiplies, so no digit is lost: 1.5 and 0.25 become 150 and 25 at scale 2.
    ua = a.units() * pow10(scale - a.scale());
    ub = b.units() * pow10(scale - b.scale());
}

}  // namespace

Decimal Decimal::fromDouble(double v, int scale)
{
    if (!std::isfinite(v))
        return Decimal();
    scale = std::clamp(scale, 0, kMaxScale);
    // Go through the shortest decimal text so 0.1 stays 0.1 and not 0.1000000000000000055.
    const auto parsed = parse(QString::number(v, 'g', 15));
    if (!parsed)
        return Decimal();
    return parsed->scale() > scale ? parsed->rounded(scale) : *parsed;
}

std::optional<Decimal> Decimal::parse(const QString &input)
{
    const QString s = input.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    int i = 0;
    bool negative = false;
    if (s[0] == u'-' || s[0] == u'+') {
        negative = s[0] == u'-';
        ++i;
    }
    Int128 units = 0;
    int scale = 0;
    bool point = false;
    bool digits = false;
    int exponent = 0;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isDigit()) {
            digits = true;
            if (point) {
                if (scale == kMaxScale)
                    continue;  // further decimals are below our precision
                ++scale;
            }
            // Tested before the multiplication: units of at most 10^36 still fit in 128 bits after
            // one more digit, and a longer number is refused instead of wrapping round.
            if (units > pow10(36))
                return std::nullopt;
            units = units * 10 + (c.unicode() - u'0');
        } else if ((c == u'.' || c == u',') && !point) {
            point = true;
        } else if ((c == u'e' || c == u'E') && digits) {
            bool ok = false;
            exponent = s.mid(i + 1).toInt(&ok);
            if (!ok || exponent > 30 || exponent < -30)
                return std::nullopt;
            break;
        } else {
            return std::nullopt;
        }
    }
    if (!digits)
        return std::nullopt;
    if (exponent > 0) {
        // A positive exponent first uses up the decimals and only then adds zeros: 1.5e3 is 15 at
        // scale 1, drops to scale 0 and is multiplied by 10^2, giving 1500.
        const int down = std::min(exponent, scale);
        scale -= down;
        units *= pow10(exponent - down);
    } else if (exponent < 0) {
        scale -= exponent;
        if (scale > kMaxScale) {
            // A negative exponent deepens the scale, and what passes 18 decimals is rounded off:
            // 1.25e-18 would need scale 20, so 125 / 100 leaves 1 unit at scale 18.
            units = divRound(units, pow10(scale - kMaxScale));
            scale = kMaxScale;
        }
    }
    return Decimal(negative ? -units : units, scale);
}

double Decimal::toDouble() const
{
    return static_cast<double>(units_) / static_cast<double>(pow10(scale_));
}

std::int64_t Decimal::toInt64() const
{
    return static_cast<std::int64_t>(units_ / pow10(scale_));
}

QString Decimal::toString(int decimals) const
{
    const Decimal v = decimals < 0 ? *this : withScale(std::min(decimals, int(kMaxScale)));
    Int128 u = v.units_ < 0 ? -v.units_ : v.units_;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(u % 10)));
        u /= 10;
    } while (u != 0);
    // Leaves at least one digit before the point: 5 units at scale 2 become 005, then 0.05.
    while (digits.size() <= v.scale_)
        digits.prepend(u'0');
    if (v.scale_ > 0)
        digits.insert(digits.size() - v.scale_, u'.');
    if (v.units_ < 0)
        digits.prepend(u'-');
    return digits;
}

Decimal Decimal::rounded(int decimals) const
{
    decimals = std::clamp(decimals, -18, int(kMaxScale));
    if (decimals >= scale_)
        return *this;
    const Int128 q = divRound(units_, pow10(scale_ - decimals));
    if (decimals >= 0)
        return Decimal(q, decimals);
    // Negative decimals round left of the point, and the zeros are put back: 1234.5 to -2 gives
    // 12, then 1200 at scale 0.
    return Decimal(q * pow10(-decimals), 0);
}

Decimal Decimal::truncated(int decimals) const
{
    decimals = std::clamp(decimals, 0, int(kMaxScale));
    if (decimals >= scale_)
        return *this;
    return Decimal(units_ / pow10(scale_ - decimals), decimals);
}

Decimal Decimal::rescaledUp(int scale) const
{
    scale = std::min(scale, int(kMaxScale));
    // The target must not be below the present scale, which withScale() checks before calling.
    return Decimal(units_ * pow10(scale - scale_), scale);
}

Decimal operator+(const Decimal &a, const Decimal &b)
{
    Int128 ua, ub;
    int scale;
    align(a, b, ua, ub, scale);
    return Decimal::fromUnits(ua + ub, scale);
}

Decimal operator-(const Decimal &a, const Decimal &b)
{
    Int128 ua, ub;
    int scale;
    align(a, b, ua, ub, scale);
    return Decimal::fromUnits(ua - ub, scale);
}

Decimal operator*(const Decimal &a, const Decimal &b)
{
    const int scale = a.scale() + b.scale();
    const Decimal product = Decimal::fromUnits(a.units() * b.units(), std::min(scale, int(Decimal::kMaxScale)));
    if (scale <= Decimal::kMaxScale)
        return product;
    // Two values of scale 10 would need scale 20, so the raw product is rounded by 10^2 to fit
    // scale 18.
    return Decimal::fromUnits(divRound(a.units() * b.units(), pow10(scale - Decimal::kMaxScale)), Decimal::kMaxScale);
}

Decimal Decimal::divide(const Decimal &a, const Decimal &b, int scale)
{
    if (b.units_ == 0)
        return Decimal();
    scale = std::clamp(scale, 0, int(kMaxScale));
    // a/b = (ua / 10^sa) / (ub / 10^sb); result units = ua * 10^(scale + sb - sa) / ub.
    const int shift = scale + b.scale_ - a.scale_;
    // Scaling comes before the single division so that rounding happens once: 2 / 3 at scale 2 is
    // 200 / 3, giving 0.67. A negative shift enlarges the divisor instead, so 1.234 / 2 at scale 1
    // is 1234 / 200, giving 0.6.
    Int128 num = a.units_;
    Int128 den = b.units_;
    if (shift >= 0)
        num *= pow10(shift);
    else
        den *= pow10(-shift);
    return Decimal(divRound(num, den), scale);
}

std::strong_ordering operator<=>(const Decimal &a, const Decimal &b)
{
    Int128 ua, ub;
    int scale;
    align(a, b, ua, ub, scale);
    return ua < ub ? std::strong_ordering::less : ua > ub ? std::strong_ordering::greater : std::strong_ordering::equal;
}

}  // namespace tav
