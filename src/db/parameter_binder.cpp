/*
 * Turns each Value into a typed Binding and hands its bytes to ODBC as an input parameter.
 * bindingOf chooses the form by the value's type, and bind moves the bytes into a Slot before
 * binding it. ODBC keeps only pointers and reads them at execution, which is why the slots stay in
 * the binder; a further bind call adds slots and does not remove the earlier ones.
 */
#include "db/parameter_binder.h"

namespace tav::db {

namespace {

// What one value becomes: its C type, SQL type, size, digits and bytes.
struct Binding {
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN columnSize = 1;
    SQLSMALLINT digits = 0;
    QByteArray data;
    bool null = false;
};

template <class T>
QByteArray bytesOf(const T &v)
{
    return QByteArray(reinterpret_cast<const char *>(&v), sizeof v);
}

// A null of whatever type goes as VARCHAR of size 1; what makes it NULL is the indicator that bind
// sets from this flag.
Binding nullBinding()
{
    Binding b;
    b.null = true;
    return b;
}

Binding textBinding(QString s, bool trim)
{
    if (trim)
        s = text::rtrim(s);
    Binding b;
    b.cType = SQL_C_WCHAR;
    // 4000 units is the most an nvarchar(n) holds in SQL Server, so 4001 already goes as the long
    // type. The size below is at least 1, because an empty text would otherwise declare a column
    // of size 0.
    b.sqlType = s.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
    b.columnSize = SQLULEN(qMax<qsizetype>(s.size(), 1));
    b.data = QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * qsizetype(sizeof(SQLWCHAR)));
    return b;
}

Binding integerBinding(std::int64_t v)
{
    Binding b;
    b.cType = SQL_C_SBIGINT;
    b.sqlType = SQL_BIGINT;
    b.columnSize = 19;
    b.data = bytesOf(static_cast<SQLBIGINT>(v));
    return b;
}

// Exact: decimals go as text, never through a double.
Binding decimalBinding(const Decimal &d)
{
    // A whole number of scale 0 that fits 64 bits goes as BIGINT; 12.00 held with scale 2 stays a
    // decimal.
    if (d.scale() == 0 && d.units() >= INT64_MIN && d.units() <= INT64_MAX)
        return integerBinding(std::int64_t(d.units()));
    Binding b;
    const QByteArray text = d.toString().toLatin1();
    b.cType = SQL_C_CHAR;
    b.sqlType = SQL_DECIMAL;
    qsizetype digits = 0;
    for (char c : text)
        digits += c >= '0' && c <= '9';
    // The precision must cover every digit and exceed the scale: -123.45 has 5 digits and scale 2,
    // so max(5, 3) gives 5. The sign and the point are not counted.
    b.columnSize = SQLULEN(qMax<qsizetype>(digits, d.scale() + 1));
    b.digits = SQLSMALLINT(d.scale());
    b.data = text;
    return b;
}

Binding dateBinding(const Date &d)
{
    if (d.isEmpty())
        return nullBinding();
    const QDate q = d.toQDate();
    SQL_DATE_STRUCT s{SQLSMALLINT(q.year()), SQLUSMALLINT(q.month()), SQLUSMALLINT(q.day())};
    Binding b;
    b.cType = SQL_C_TYPE_DATE;
    b.sqlType = SQL_TYPE_DATE;
    b.columnSize = 10;
    b.data = bytesOf(s);
    return b;
}

Binding dateTimeBinding(const DateTime &t)
{
    if (t.isEmpty())
        return nullBinding();
    const QDate q = t.date().toQDate();
    const int ms = t.msecsOfDay();
    // The fraction is in nanoseconds. 45296789 ms splits into 12:34:56 and a fraction of
    // 789000000.
    SQL_TIMESTAMP_STRUCT s{SQLSMALLINT(q.year()), SQLUSMALLINT(q.month()), SQLUSMALLINT(q.day()),
                           SQLUSMALLINT(ms / 3600000), SQLUSMALLINT(ms / 60000 % 60), SQLUSMALLINT(ms / 1000 % 60),
                           SQLUINTEGER(ms % 1000) * 1000000u};
    Binding b;
    b.cType = SQL_C_TYPE_TIMESTAMP;
    b.sqlType = SQL_TYPE_TIMESTAMP;
    // 23 is the length of 'yyyy-mm-dd hh:mm:ss.fff', which goes with the three fraction digits
    // below.
    b.columnSize = 23;
    b.digits = 3;
    b.data = bytesOf(s);
    return b;
}

Binding bindingOf(const Value &v, bool trimText)
{
    switch (v.type()) {
    case Type::Null:
        return nullBinding();
    case Type::Character:
    case Type::Memo:
        return textBinding(v.text(), trimText);
    case Type::Numeric:
    case Type::Currency:
        return decimalBinding(v.toDecimal());
    case Type::Integer:
        return integerBinding(v.toInt());
    case Type::Float: {
        Binding b;
        b.cType = SQL_C_DOUBLE;
        b.sqlType = SQL_DOUBLE;
        b.columnSize = 15;
        b.data = bytesOf(v.toDouble());
        return b;
    }
    case Type::Logical: {
        Binding b;
        b.cType = SQL_C_BIT;
        b.sqlType = SQL_BIT;
        b.data = bytesOf(static_cast<unsigned char>(v.toBool() ? 1 : 0));
        return b;
    }
    case Type::Date:
        return dateBinding(v.toDate());
    case Type::DateTime:
        return dateTimeBinding(v.toDateTime());
    case Type::General:
    case Type::Blob: {
        Binding b;
        b.cType = SQL_C_BINARY;
        // 8000 bytes is the limit of varbinary(n) in SQL Server; anything longer needs the long
        // type.
        b.sqlType = v.bytes().size() > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY;
        b.columnSize = SQLULEN(qMax<qsizetype>(v.bytes().size(), 1));
        b.data = v.bytes();
        return b;
    }
    }
    return nullBinding();
}

}  // namespace

Status ParameterBinder::bind(SQLHSTMT stmt, const QList<Value> &values)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        Binding b = bindingOf(values[i], trimText_);
        Slot &slot = slots_.emplace_back();
        slot.data = std::move(b.data);
        // Never a null pointer, even for an empty text or binary value.
        slot.data.reserve(qMax<qsizetype>(slot.data.size(), 1));
        slot.indicator = b.null ? SQL_NULL_DATA : SQLLEN(slot.data.size());
        // From here on the statement points into the slot, so neither its bytes nor its indicator
        // may be reallocated before execution. If a later parameter fails, the ones before it
        // remain bound.
        const SQLRETURN rc = SQLBindParameter(stmt, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, b.cType, b.sqlType,
                                              b.columnSize, b.digits, slot.data.data(), SQLLEN(slot.data.size()),
                                              &slot.indicator);
        if (!SQL_SUCCEEDED(rc))
            return odbc::errorFrom(SQL_HANDLE_STMT, stmt,
                                   QStringLiteral("A(z) %1. paraméter nem köthető az utasításhoz.").arg(i + 1),
                                   Stage::Prepare);
    }
    return {};
}

}  // namespace tav::db
