/*
 * Converts, prints, compares and keys the run time's values. A Date is a Julian day number and a
 * DateTime one millisecond count from Julian day 0, so both compare as plain integers. Most
 * readers ask what the variant holds, while isEmpty() and toDisplayString() go by the type tag, so
 * tag and content must change together. Text ordering in compare() goes through collate(), which
 * shares a collator kept for the thread with sortKey(); equalsLoose() matches text by prefix
 * instead and leaves other kinds to compare().
 */
#include "platform/value/value.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace tav {

// ---- Date / DateTime -------------------------------------------------------

namespace {
// 24 × 60 × 60 × 1000. A day number times this plus the milliseconds of the day makes one integer,
// which / and % take apart again.
constexpr std::int64_t kMsPerDay = 86'400'000;

// 'yyyy.mm.dd' with '.', '-' or '/' between the parts.
QDate parseYmd(const QString &s, bool *ok)
{
    *ok = false;
    // Ten characters exactly, so that the fixed offsets below are in range; '2024.3.5' is refused
    // for its missing zeros.
    if (s.size() != 10)
        return {};
    // The first separator sets the rule for the second: '2024-03-05' passes, '2024-03.05' does
    // not.
    const QChar sep = s[4];
    if ((sep != u'.' && sep != u'-' && sep != u'/') || s[7] != sep)
        return {};
    bool y = false, m = false, d = false;
    // A part that is no number reads as 0, and isValid() refuses days the calendar lacks, such as
    // 2023.02.30.
    const QDate date(s.left(4).toInt(&y), s.mid(5, 2).toInt(&m), s.mid(8, 2).toInt(&d));
    *ok = y && m && d && date.isValid();
    // The date comes back even when refused, so a caller must look at *ok before using it.
    return date;
}
}  // namespace

QString Date::toString() const
{
    if (isEmpty())
        return QString(10, u' ');
    const QDate d = toQDate();
    // The zero fill keeps the ten-character form parseYmd() needs: 5 March 2024 prints as
    // '2024.03.05'.
    return QStringLiteral("%1.%2.%3")
        .arg(d.year(), 4, 10, QChar(u'0'))
        .arg(d.month(), 2, 10, QChar(u'0'))
        .arg(d.day(), 2, 10, QChar(u'0'));
}

// The blanks that toString() prints for the empty date trim to nothing here and give the empty
// date again, so the two round-trip.
Date Date::parse(const QString &text)
{
    bool ok = false;
    const QDate d = parseYmd(text.trimmed(), &ok);
    return ok ? Date(d) : Date();
}

// Takes the date and clock time as `dt` shows them, with no change of time zone. An invalid `dt`
// leaves ms_ at the empty mark.
DateTime::DateTime(const QDateTime &dt)
{
    if (dt.isValid())
        ms_ = dt.date().toJulianDay() * kMsPerDay + dt.time().msecsSinceStartOfDay();
}

DateTime DateTime::fromParts(Date d, int msecsOfDay)
{
    // An empty date is day 0; without this test it would turn into a real time on that day instead
    // of the empty datetime.
    if (d.isEmpty())
        return DateTime();
    return fromMsecs(d.julianDay() * kMsPerDay + msecsOfDay);
}

Date DateTime::date() const
{
    // The empty mark is INT64_MIN, which would divide into a nonsense day. Otherwise 259,200,005
    // ms gives day 3 here and 5 ms in msecsOfDay().
    return isEmpty() ? Date() : Date::fromJulianDay(ms_ / kMsPerDay);
}

int DateTime::msecsOfDay() const
{
    // Empty gives 0 as midnight does; isEmpty() tells them apart.
    return isEmpty() ? 0 : int(ms_ % kMsPerDay);
}

QDateTime DateTime::toQDateTime() const
{
    if (isEmpty())
        return {};
    return QDateTime(date().toQDate(), QTime::fromMSecsSinceStartOfDay(msecsOfDay()));
}

QString DateTime::toString() const
{
    // Ten characters of date, a blank and eight of time make 19. Milliseconds are not printed, so
    // parsing the text back gives whole seconds.
    if (isEmpty())
        return QString(19, u' ');
    return date().toString() + u' ' + QTime::fromMSecsSinceStartOfDay(msecsOfDay()).toString(u"hh:mm:ss");
}

DateTime DateTime::parse(const QString &input)
{
    const QString s = input.trimmed();
    bool ok = false;
    const QDate d = parseYmd(s.left(10), &ok);
    if (!ok)
        return DateTime();
    // What follows the date must be a time once trimmed. '2024-03-05T10:00' leaves 'T10:00', which
    // neither form below accepts.
    const QString rest = s.mid(10).trimmed();
    if (rest.isEmpty())
        return fromParts(Date(d), 0);
    QTime t = QTime::fromString(rest, u"hh:mm:ss");
    if (!t.isValid())
        t = QTime::fromString(rest, u"hh:mm");
    // A date with an unreadable time gives the empty datetime, not midnight of that date.
    if (!t.isValid())
        return DateTime();
    return fromParts(Date(d), t.msecsSinceStartOfDay());
}

// ---- Value ------------------------------------------------------------------

Value Value::blank(Type t, int width)
{
    // The width matters to Character alone, whose blank is as many spaces. General and Blob share
    // a line but keep their own type.
    switch (t) {
    case Type::Null: return Value();
    case Type::Logical: return logical(false);
    case Type::Character: return character(QString(width, u' '));
    case Type::Memo: return memo(QString());
    case Type::Numeric: return number(Decimal());
    case Type::Float: return floating(0.0);
    case Type::Integer: return integer(0);
    case Type::Currency: return currency(Decimal());
    case Type::Date: return date(Date());
    case Type::DateTime: return dateTime(DateTime());
    case Type::General:
    case Type::Blob: return binary(QByteArray(), t);
    }
    // Reached by a letter outside the enumerators: finalStatement() in collect.cpp casts a
    // dictionary letter to Type.
    return Value();
}

bool Value::isEmpty() const
{
    // std::get throws when the variant does not hold the alternative its tag promises, so a new
    // Type needs its matching case here.
    switch (type_) {
    case Type::Null: return false;
    case Type::Logical: return !std::get<bool>(data_);
    case Type::Character:
    // trimmed() also drops tabs and line breaks, so a memo holding nothing but line ends is empty.
    case Type::Memo: return text::rtrim(std::get<QString>(data_)).trimmed().isEmpty();
    case Type::Numeric:
    case Type::Currency: return std::get<Decimal>(data_).isZero();
    case Type::Float: return std::get<double>(data_) == 0.0;
    case Type::Integer: return std::get<std::int64_t>(data_) == 0;
    case Type::Date: return std::get<Date>(data_).isEmpty();
    case Type::DateTime: return std::get<DateTime>(data_).isEmpty();
    case Type::General:
    case Type::Blob: return std::get<QByteArray>(data_).isEmpty();
    }
    return false;
}

bool Value::toBool() const
{
    const bool *b = std::get_if<bool>(&data_);
    return b && *b;
}

const QString &Value::text() const
{
    // A static, so that the returned reference stays valid when the value holds no text. A
    // reference to held text lasts until the value changes.
    static const QString empty;
    const QString *s = std::get_if<QString>(&data_);
    return s ? *s : empty;
}

char16_t *Value::rewriteText(Type t, qsizetype n)
{
    QString *s = std::get_if<QString>(&data_);
    // A buffer shared with another QString would have to be copied on resize, so it is kept only
    // when unshared and large enough.
    if (s && s->isDetached() && s->capacity() >= n)
        s->resize(n);
    else
        s = &data_.emplace<QString>(n, Qt::Uninitialized);
    type_ = t;
    // The characters are old or uninitialised at this point; the caller has to write all n of
    // them, and the pointer lasts until the value next changes.
    return reinterpret_cast<char16_t *>(s->data());
}

Decimal Value::toDecimal() const
{
    // Goes by content: decimals pass as they are, integers exactly, doubles by conversion. Text is
    // not parsed, so '12' reads as zero.
    if (const auto *d = std::get_if<Decimal>(&data_))
        return *d;
    if (const auto *i = std::get_if<std::int64_t>(&data_))
        return Decimal::fromInt(*i);
    if (const auto *f = std::get_if<double>(&data_))
        return Decimal::fromDouble(*f);
    return Decimal();
}

double Value::toDouble() const
{
    if (const auto *f = std::get_if<double>(&data_))
        return *f;
    if (const auto *i = std::get_if<std::int64_t>(&data_))
        return double(*i);
    if (const auto *d = std::get_if<Decimal>(&data_))
        return d->toDouble();
    return 0.0;
}

std::int64_t Value::toInt() const
{
    if (const auto *i = std::get_if<std::int64_t>(&data_))
        return *i;
    if (const auto *d = std::get_if<Decimal>(&data_))
        return d->toInt64();
    // The cast cuts towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (const auto *f = std::get_if<double>(&data_))
        return std::int64_t(*f);
    return 0;
}

Date Value::toDate() const
{
    if (const auto *d = std::get_if<Date>(&data_))
        return *d;
    if (const auto *t = std::get_if<DateTime>(&data_))
        return t->date();
    return Date();
}

DateTime Value::toDateTime() const
{
    if (const auto *t = std::get_if<DateTime>(&data_))
        return *t;
    // A date becomes its midnight, and the empty date becomes the empty datetime through
    // fromParts().
    if (const auto *d = std::get_if<Date>(&data_))
        return DateTime::fromParts(*d, 0);
    return DateTime();
}

const QByteArray &Value::bytes() const
{
    static const QByteArray empty;
    const QByteArray *b = std::get_if<QByteArray>(&data_);
    return b ? *b : empty;
}

QString Value::toDisplayString() const
{
    switch (type_) {
    case Type::Null: return QStringLiteral(".NULL.");
    case Type::Logical: return toBool() ? QStringLiteral(".T.") : QStringLiteral(".F.");
    case Type::Character:
    case Type::Memo: return text();
    case Type::Numeric:
    case Type::Currency: return std::get<Decimal>(data_).toString();
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3.
    case Type::Float: return QString::number(std::get<double>(data_), 'g', 15);
    case Type::Integer: return QString::number(std::get<std::int64_t>(data_));
    case Type::Date: return std::get<Date>(data_).toString();
    case Type::DateTime: return std::get<DateTime>(data_).toString();
    case Type::General:
    case Type::Blob: return QString();
    }
    return QString();
}

// Stricter than compare(): Numeric 1 and Integer 1 differ here, while two nulls are equal although
// compare() calls them Unordered.
bool operator==(const Value &a, const Value &b)
{
    return a.type_ == b.type_ && a.data_ == b.data_;
}

// ---- text ------------------------------------------------------------------

namespace text {

namespace {
// Counts back over spaces alone, not tabs, and works on a view so that sortKey() needs no copy.
qsizetype lengthWithoutTrailingBlanks(QStringView s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    return n;
}
}  // namespace

QString rtrim(const QString &s)
{
    const qsizetype n = lengthWithoutTrailingBlanks(s);
    return n == s.size() ? s : s.left(n);
}

bool nonExactEquals(const QString &left, const QString &right)
{
    if (left.size() < right.size())
        return false;
    // Compares code units, not collation, so case and accents count.
    return QStringView(left).left(right.size()) == right;
}

bool exactEquals(const QString &left, const QString &right)
{
    return left == right;
}

bool equalsTrimmed(const QString &left, const QString &right)
{
    return rtrim(left) == rtrim(right);
}

namespace {

struct CollatorDeleter {
    void operator()(UCollator *c) const { ucol_close(c); }
};

// One collator per thread: ICU collators are cheap to read but we keep them unshared.
UCollator *hungarianCollator()
{
    // Opened at a thread's first use and closed when the thread ends. A failed open is kept as
    // null, so that thread stays with the plain comparison.
    thread_local std::unique_ptr<UCollator, CollatorDeleter> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator *c = ucol_open("hu_HU", &status);
        if (U_FAILURE(status))
            c = nullptr;
        return std::unique_ptr<UCollator, CollatorDeleter>(c);
    }();
    return collator.get();
}

}  // namespace

int collate(const QString &a, const QString &b)
{
    const QString ta = rtrim(a);
    const QString tb = rtrim(b);
    UCollator *c = hungarianCollator();
    // Without a collator the order is that of the UTF-16 code units.
    if (!c)
        return ta.compare(tb);
    const UCollationResult r = ucol_strcoll(c, reinterpret_cast<const UChar *>(ta.utf16()), int32_t(ta.size()),
                                            reinterpret_cast<const UChar *>(tb.utf16()), int32_t(tb.size()));
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

QByteArray sortKey(const QString &s)
{
    // The text without its trailing blanks, read in place (no trimmed copy).
    const qsizetype length = lengthWithoutTrailingBlanks(s);
    UCollator *c = hungarianCollator();
    if (!c)
        return QStringView(s).left(length).toUtf8();
    // Written to a buffer kept for the thread, then copied at its size: an
    // index holds one key a row, so none carries the room of a guess.
    thread_local std::vector<uint8_t> buffer;
    // Room for four key bytes a character plus 16: ten characters ask for 56. The buffer grows but
    // does not shrink.
    buffer.resize(std::max<std::size_t>(buffer.size(), std::size_t(length) * 4 + 16));
    const auto *src = reinterpret_cast<const UChar *>(s.utf16());
    int32_t n = ucol_getSortKey(c, src, int32_t(length), buffer.data(), int32_t(buffer.size()));
    // ICU returns the size the key needs even when the buffer is too small, so one retry at that
    // size is enough.
    if (n > int32_t(buffer.size())) {
        buffer.resize(std::size_t(n));
        n = ucol_getSortKey(c, src, int32_t(length), buffer.data(), int32_t(buffer.size()));
    }
    // The key ends with a terminating zero that memcmp order does not need.
    return QByteArray(reinterpret_cast<const char *>(buffer.data()), n > 0 ? n - 1 : 0);
}

}  // namespace text

// ---- comparison --------------------------------------------------------------

namespace {
Ordering fromInt(int c)
{
    return c < 0 ? Ordering::Less : c > 0 ? Ordering::Greater : Ordering::Equal;
}
// Needs nothing but `<` from the type, so dates, decimals, numbers and logicals share it.
template <class T>
Ordering order3(const T &a, const T &b)
{
    return a < b ? Ordering::Less : b < a ? Ordering::Greater : Ordering::Equal;
}
}  // namespace

Ordering compare(const Value &a, const Value &b)
{
    if (a.isNull() || b.isNull())
        return Ordering::Unordered;
    if (a.isNumeric() && b.isNumeric()) {
        // One Float side makes both doubles. Other numbers compare as decimals, so an Integer and
        // a Currency meet without binary rounding.
        if (a.type() == Type::Float || b.type() == Type::Float)
            return order3(a.toDouble(), b.toDouble());
        return order3(a.toDecimal(), b.toDecimal());
    }
    if (a.isText() && b.isText())
        return fromInt(text::collate(a.text(), b.text()));
    const bool aTime = a.type() == Type::Date || a.type() == Type::DateTime;
    const bool bTime = b.type() == Type::Date || b.type() == Type::DateTime;
    if (aTime && bTime) {
        if (a.type() == Type::Date && b.type() == Type::Date)
            return order3(a.toDate(), b.toDate());
        // A plain date counts as its midnight, so 5 March sorts before 5 March 08:00.
        return order3(a.toDateTime(), b.toDateTime());
    }
    if (a.type() == Type::Logical && b.type() == Type::Logical)
        return order3(a.toBool(), b.toBool());
    if (a.isBinary() && b.isBinary())
        return fromInt(a.bytes().compare(b.bytes()));
    return Ordering::Unordered;
}

Value equalsLoose(const Value &a, const Value &b)
{
    if (a.isNull() || b.isNull())
        return Value::null();
    if (a.isText() && b.isText())
        return Value::logical(text::nonExactEquals(a.text(), b.text()));
    // Kinds that cannot be compared are Unordered and so give .F., not null: 'a' = 1 is false.
    return Value::logical(compare(a, b) == Ordering::Equal);
}

}  // namespace tav
