#pragma once
// Exact fixed-point decimal: money and numeric columns must never drift the
// way binary floating point does.

#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

namespace tav {

__extension__ typedef __int128 Int128;

class Decimal {
public:
    static constexpr int kMaxScale = 18;

    constexpr Decimal() = default;
    static Decimal fromInt(std::int64_t v) { return Decimal(v, 0); }
    // Units of 10^-scale: fromUnits(12345, 2) is 123.45.
    static Decimal fromUnits(Int128 units, int scale) { return Decimal(units, scale); }
    // Nearest decimal with at most `scale` decimals (half away from zero).
    static Decimal fromDouble(double v, int scale = 10);
    // Accepts an optional sign, digits, one '.' or ',' and more digits.
    static std::optional<Decimal> parse(const QString &text);

    Int128 units() const { return units_; }
    int scale() const { return scale_; }
    bool isZero() const { return units_ == 0; }
    bool isNegative() const { return units_ < 0; }

    double toDouble() const;
    // Truncates toward zero.
    std::int64_t toInt64() const;
    // Plain text with exactly `decimals` digits after the point ('.' separator);
    // -1 keeps the value's own scale.
    QString toString(int decimals = -1) const;

    // Half away from zero, the runtime's ROUND.
    Decimal rounded(int decimals) const;
    Decimal truncated(int decimals) const;
    Decimal withScale(int scale) const { return scale >= scale_ ? rescaledUp(scale) : rounded(scale); }
    Decimal abs() const { return units_ < 0 ? Decimal(-units_, scale_) : *this; }
    Decimal operator-() const { return Decimal(-units_, scale_); }

    friend Decimal operator+(const Decimal &a, const Decimal &b);
    friend Decimal operator-(const Decimal &a, const Decimal &b);
    friend Decimal operator*(const Decimal &a, const Decimal &b);
    // Division keeps `scale` decimals; the divisor must not be zero.
    static Decimal divide(const Decimal &a, const Decimal &b, int scale = 10);

    friend std::strong_ordering operator<=>(const Decimal &a, const Decimal &b);
    friend bool operator==(const Decimal &a, const Decimal &b) { return (a <=> b) == 0; }

private:
    constexpr Decimal(Int128 units, int scale) : units_(units), scale_(static_cast<std::int8_t>(scale)) {}
    Decimal rescaledUp(int scale) const;

    Int128 units_ = 0;
    std::int8_t scale_ = 0;
};

}  // namespace tav
