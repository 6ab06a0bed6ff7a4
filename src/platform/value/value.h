#pragma once
// Typed values of the run time: what a field, a variable or an expression holds.

#include "platform/value/decimal.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <variant>

namespace tav {

// Field and value types, by the letters of the table files.
enum class Type : char {
    Null = '0',
    Logical = 'L',
    Character = 'C',
    Memo = 'M',
    Numeric = 'N',
    Float = 'F',
    Integer = 'I',
    Currency = 'Y',
    Date = 'D',
    DateTime = 'T',
    General = 'G',   // binary memo
    Blob = 'W',      // binary, never code-page translated
};

// A calendar date that may be empty ({}), which is distinct from null.
class Date {
public:
    constexpr Date() = default;
    explicit Date(const QDate &d) : jd_(d.isValid() ? d.toJulianDay() : 0) {}
    static Date fromJulianDay(std::int64_t jd) { Date d; d.jd_ = jd; return d; }
    static Date fromYmd(int y, int m, int day) { return Date(QDate(y, m, day)); }
    bool isEmpty() const { return jd_ == 0; }
    std::int64_t julianDay() const { return jd_; }
    QDate toQDate() const { return isEmpty() ? QDate() : QDate::fromJulianDay(jd_); }
    // 'yyyy.mm.dd'; the empty date prints as blanks of the same width.
    QString toString() const;
    // Reads 'yyyy.mm.dd' (also '-' or '/' separators); anything else gives the empty date.
    static Date parse(const QString &text);
    friend auto operator<=>(const Date &, const Date &) = default;

private:
    std::int64_t jd_ = 0;
};

// A date and time to the millisecond that may be empty, distinct from null.
class DateTime {
public:
    constexpr DateTime() = default;
    explicit DateTime(const QDateTime &dt);
    static DateTime fromParts(Date d, int msecsOfDay);
    bool isEmpty() const { return ms_ == kEmpty; }
    Date date() const;
    int msecsOfDay() const;
    QDateTime toQDateTime() const;  // local time, invalid when empty
    // 'yyyy.mm.dd hh:mm:ss'.
    QString toString() const;
    static DateTime parse(const QString &text);
    std::int64_t msecs() const { return ms_; }  // since Julian day 0
    static DateTime fromMsecs(std::int64_t ms) { DateTime t; t.ms_ = ms; return t; }
    friend auto operator<=>(const DateTime &, const DateTime &) = default;

private:
    static constexpr std::int64_t kEmpty = INT64_MIN;
    std::int64_t ms_ = kEmpty;
};

class Value {
public:
    Value() = default;  // null
    static Value null() { return Value(); }
    static Value logical(bool b) { return Value(Type::Logical, b); }
    static Value character(const QString &s) { return Value(Type::Character, s); }
    static Value character(QString &&s) { return Value(Type::Character, std::move(s)); }
    static Value memo(const QString &s) { return Value(Type::Memo, s); }
    static Value memo(QString &&s) { return Value(Type::Memo, std::move(s)); }
    static Value number(const Decimal &d) { return Value(Type::Numeric, d); }
    static Value number(std::int64_t i) { return Value(Type::Numeric, Decimal::fromInt(i)); }
    static Value floating(double d) { return Value(Type::Float, d); }
    static Value integer(std::int64_t i) { return Value(Type::Integer, i); }
    static Value currency(const Decimal &d) { return Value(Type::Currency, d.withScale(4)); }
    static Value date(const Date &d) { return Value(Type::Date, d); }
    static Value dateTime(const DateTime &t) { return Value(Type::DateTime, t); }
    static Value binary(const QByteArray &b, Type t = Type::Blob) { return Value(t, b); }
    static Value binary(QByteArray &&b, Type t = Type::Blob) { return Value(t, std::move(b)); }
    // The blank value a field of that type reads at BOF/EOF or after APPEND BLANK.
    static Value blank(Type t, int width = 0);

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isText() const { return type_ == Type::Character || type_ == Type::Memo; }
    bool isNumeric() const {
        return type_ == Type::Numeric || type_ == Type::Float || type_ == Type::Integer || type_ == Type::Currency;
    }
    bool isBinary() const { return type_ == Type::General || type_ == Type::Blob; }
    // EMPTY(): blank text, zero, .F., the empty date, an empty binary; null is not empty.
    bool isEmpty() const;

    // Accessors read the value as that kind; a value of another kind gives the
    // kind's blank (false, "", 0, the empty date).
    bool toBool() const;
    const QString &text() const;
    Decimal toDecimal() const;
    double toDouble() const;
    std::int64_t toInt() const;
    Date toDate() const;
    DateTime toDateTime() const;
    const QByteArray &bytes() const;

    // Makes the value a text of type `t` (character or memo) of `n`
    // characters, to be written through the returned pointer. A text buffer of
    // its own with room is kept, so that whoever fills the same value once a
    // row (a field read, a function's result) allocates nothing.
    char16_t *rewriteText(Type t, qsizetype n);

    // Display text as the runtime prints it (numbers plain, dates 'yyyy.mm.dd',
    // logicals .T./.F., null .NULL.).
    QString toDisplayString() const;

    friend bool operator==(const Value &a, const Value &b);  // same type and same content

private:
    // Refills numbers and dates in place (no new Value a row).
    friend class PackedRows;

    using Storage = std::variant<std::monostate, bool, QString, Decimal, double, std::int64_t, Date, DateTime, QByteArray>;
    template <class T>
    Value(Type t, T &&v) : type_(t), data_(std::forward<T>(v)) {}

    Type type_ = Type::Null;
    Storage data_;
};

// Text comparisons the runtime uses.
namespace text {
// '=' with EXACT OFF: the left side compared only as far as the right reaches
// ('abc' = 'ab' is true, 'ab' = 'abc' false, anything = '' true).
bool nonExactEquals(const QString &left, const QString &right);
// '==': character for character, trailing blanks included.
bool exactEquals(const QString &left, const QString &right);
// Whole-text equality with trailing blanks ignored (names looked up in rows).
bool equalsTrimmed(const QString &left, const QString &right);
// Hungarian collation order (double letters are letters of their own);
// trailing blanks do not count.
int collate(const QString &a, const QString &b);
// A byte string whose memcmp order is the Hungarian collation order; for index keys.
QByteArray sortKey(const QString &s);
QString rtrim(const QString &s);
}  // namespace text

// Result of comparing two values; Unordered when either side is null or the
// types cannot be compared.
enum class Ordering { Less, Equal, Greater, Unordered };
// Orders two values: numbers by value, text by Hungarian collation, dates and
// datetimes by time, logicals .F. < .T.
Ordering compare(const Value &a, const Value &b);
// The runtime's '=' on two values (non-exact for text). Null on either side gives null.
Value equalsLoose(const Value &a, const Value &b);

}  // namespace tav
