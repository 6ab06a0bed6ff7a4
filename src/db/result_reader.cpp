/*
 * Reads the rows of an executed statement into a ResultSet held in memory. readResult first
 * settles the columns, either through describe or from a ResultShape that is already filled, and
 * chooseCType gives each one its C type and buffer size. Without a long column, readBlocks fetches
 * arrays of rows into bound buffers; with one, readRows goes row by row and collects long values
 * through longValue. Both paths turn buffer elements into values with boundValue. ODBC holds raw
 * pointers into the Column vector while rows are read, so readResult undoes the bindings before
 * that vector dies.
 */
#include "db/result_reader.h"

#include "db/catalogue.h"
#include "db/column_types.h"
#include "db/dialect.h"

#include <QHash>

#include <cstdint>
#include <cstring>
#include <vector>

namespace tav::db {

namespace {

// Room for one decimal as text with its terminator, so at most 63 characters are used.
constexpr SQLLEN kDecimalTextBytes = 64;
// Must stay even, so that a chunk of wide text less its terminator holds whole UTF-16 units.
constexpr SQLLEN kChunkBytes = 64 * 1024;

// One column's buffers: its C type and an array of elements with indicators.
struct Column {
    Field field;
    SQLSMALLINT cType = SQL_C_CHAR;
    // Stays 0 for a long column, which gets no bound buffer.
    SQLLEN elementBytes = 0;
    bool isLong = false;  // memo or binary: read whole with SQLGetData
    std::vector<char> data;
    std::vector<SQLLEN> indicator;

    // Valid only after bindColumns has sized the buffer for more than `row` rows; rows count from
    // 0.
    const char *element(int row) const { return data.data() + std::size_t(row) * std::size_t(elementBytes); }
};

// Needs the final type and width of the field, since both decide the buffer. It can also change
// the field: an untyped null column becomes a memo.
void chooseCType(Column &c)
{
    switch (c.field.type) {
    case Type::Character:
        c.cType = SQL_C_WCHAR;
        // One unit more than the width, for the terminator: width 10 takes 11 * 2 = 22 bytes.
        c.elementBytes = SQLLEN(c.field.width + 1) * SQLLEN(sizeof(SQLWCHAR));
        break;
    case Type::Memo:
        c.cType = SQL_C_WCHAR;
        c.isLong = true;
        break;
    case Type::General:
    case Type::Blob:
        c.cType = SQL_C_BINARY;
        c.isLong = true;
        break;
    case Type::Numeric:
    case Type::Currency:
        // Exact: as text, never through a double.
        c.cType = SQL_C_CHAR;
        c.elementBytes = kDecimalTextBytes;
        break;
    case Type::Integer:
    case Type::Logical:
        // A logical is fetched as a 64-bit integer as well, and boundValue then counts any nonzero
        // value as true.
        c.cType = SQL_C_SBIGINT;
        c.elementBytes = sizeof(SQLBIGINT);
        break;
    case Type::Float:
        c.cType = SQL_C_DOUBLE;
        c.elementBytes = sizeof(double);
        break;
    case Type::Date:
        c.cType = SQL_C_TYPE_DATE;
        c.elementBytes = sizeof(SQL_DATE_STRUCT);
        break;
    case Type::DateTime:
        c.cType = SQL_C_TYPE_TIMESTAMP;
        c.elementBytes = sizeof(SQL_TIMESTAMP_STRUCT);
        break;
    case Type::Null:
        c.field.type = Type::Memo;
        c.cType = SQL_C_WCHAR;
        c.isLong = true;
        break;
    }
}

// A name the driver wrote into a zeroed buffer. Some drivers count its
// length in UTF-8 bytes, longer than the name for an accented one: the name
// ends at its terminator.
QString wideName(const SQLWCHAR *buf, qsizetype length)
{
    QString name = odbc::fromWide(buf, length);
    if (const qsizetype end = name.indexOf(QChar(0)); end >= 0)
        name.truncate(end);
    return name;
}

QString wideAttribute(SQLHSTMT stmt, SQLUSMALLINT col, SQLUSMALLINT id)
{
    SQLWCHAR buf[256] = {};
    SQLSMALLINT bytes = 0;
    // An attribute the driver does not supply gives an empty name, not an error; describe then
    // works without it. The length comes back in bytes, hence the division below.
    if (!SQL_SUCCEEDED(SQLColAttributeW(stmt, col, id, buf, sizeof buf, &bytes, nullptr)))
        return {};
    return wideName(buf, qMin<qsizetype>(bytes / qsizetype(sizeof(SQLWCHAR)), 255));
}

// Settles each column's field from up to three sources, the later one winning: the driver's
// description, the declared type of the base column, and the request to read it as bytes.
// fromDeclaredTypes ends true only if no column had to rely on the driver's type.
Status describe(Connection &connection, SQLHSTMT stmt, const QStringList &bytesColumns,
                QHash<QString, FieldList> *declaredCache, std::vector<Column> &columns, bool &fromDeclaredTypes)
{
    SQLSMALLINT count = 0;
    SQLNumResultCols(stmt, &count);
    columns.resize(std::size_t(count));
    const bool fromCatalogue = connection.dialect().typesFromCatalogue();
    QHash<QString, FieldList> readHere;  // by lower-case table name
    // Without a cache from the caller the local one still serves, so two columns of the same table
    // read its declaration once.
    QHash<QString, FieldList> &declared = declaredCache ? *declaredCache : readHere;
    fromDeclaredTypes = true;
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
        ColumnInfo info;
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, type = 0, decimals = 0, nullable = 0;
        SQLULEN size = 0;
        if (!SQL_SUCCEEDED(SQLDescribeColW(stmt, i, name, SQLSMALLINT(std::size(name)), &nameLength, &type, &size,
                                           &decimals, &nullable)))
            return odbc::errorFrom(SQL_HANDLE_STMT, stmt, QStringLiteral("Az eredmény oszlopai nem olvashatók."),
                                   Stage::Fetch);
        info.name = wideName(name, qMin<qsizetype>(nameLength, 255));
        info.sqlType = type;
        info.size = qint64(size);
        info.decimals = decimals;
        info.nullable = nullable != SQL_NO_NULLS;
        info.typeName = wideAttribute(stmt, i, SQL_DESC_TYPE_NAME);
        info.baseTable = wideAttribute(stmt, i, SQL_DESC_BASE_TABLE_NAME);
        info.baseColumn = wideAttribute(stmt, i, SQL_DESC_BASE_COLUMN_NAME);
        Field field = fieldFromColumn(info);
        bool typeDeclared = false;
        // A column without a base table, such as a computed expression, keeps the driver's type,
        // and so does one whose table name checkName refuses.
        if (fromCatalogue && !info.baseTable.isEmpty() && checkName(info.baseTable).ok()) {
            auto it = declared.find(info.baseTable.toLower());
            if (it == declared.end()) {
                FieldList fields;
                if (Status st = declaredColumns(connection, info.baseTable, fields); !st)
                    return st;
                it = declared.insert(info.baseTable.toLower(), fields);
            }
            // The base column's own name is looked up first, so 'select a as b' finds the declared
            // type of a; the field is then renamed to b.
            if (const int k = fieldIndex(*it, info.baseColumn.isEmpty() ? info.name : info.baseColumn); k >= 0) {
                field = (*it)[k];
                field.name = info.name;
                typeDeclared = true;
            }
        }
        // Tested after the catalogue lookup so that it overrides a declared type too. The name
        // compared is the one in the result, not the base column's.
        if (bytesColumns.contains(field.name, Qt::CaseInsensitive)) {
            // Read as the database holds it: no decoding as text on the way.
            field.type = Type::Blob;
            field.width = 4;
            field.decimals = 0;
            typeDeclared = true;
        }
        fromDeclaredTypes = fromDeclaredTypes && typeDeclared;
        Column &c = columns[i - 1];
        c.field = field;
        chooseCType(c);
    }
    return {};
}

// The form the driver prints a decimal in, '-123.45' with at most 18 digits,
// read straight from its bytes; any other form is left to Decimal::parse.
std::optional<Decimal> plainDecimal(const char *text, SQLLEN bytes)
{
    const char *p = text;
    const char *const end = text + bytes;
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    std::int64_t units = 0;
    int scale = 0;
    int digits = 0;
    bool point = false;
    for (; p < end; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            // The largest number of 18 digits stays below the 64-bit limit, so `units` cannot
            // overflow. Leading zeros count as digits.
            if (++digits > 18)
                return std::nullopt;
            units = units * 10 + (c - '0');
            scale += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    // Refuses an empty text, a lone '-' and a lone '.'.
    if (digits == 0)
        return std::nullopt;
    // '-123.45' arrives here with units 12345, scale 2 and the negative flag, and becomes -12345
    // at scale 2.
    return Decimal::fromUnits(negative ? -units : units, scale);
}

// Tries the quick reader, then Decimal::parse, then a double. A text that none of them can read
// becomes null and does not fail the read.
Value decimalValue(const Field &f, const char *text, SQLLEN bytes)
{
    std::optional<Decimal> d = plainDecimal(text, bytes);
    const QString s = d ? QString() : QString::fromLatin1(text, bytes).trimmed();
    if (!d)
        d = Decimal::parse(s);
    if (!d) {
        // SQLite may print a stored double in exponent form.
        bool ok = false;
        const double v = s.toDouble(&ok);
        if (!ok)
            return Value::null();
        // The double is rounded to a fixed number of decimals: 4 for currency, otherwise those of
        // the field, taken as 0 when negative.
        d = Decimal::fromDouble(v, f.type == Type::Currency ? 4 : qMax(f.decimals, 0));
    }
    if (f.type == Type::Currency)
        return Value::currency(*d);
    return Value::number(d->withScale(f.decimals));
}

// The value of a bounded column from its buffer element.
Value boundValue(const Column &c, int row)
{
    const SQLLEN ind = c.indicator[std::size_t(row)];
    if (ind == SQL_NULL_DATA)
        return Value::null();
    const char *p = c.element(row);
    switch (c.field.type) {
    case Type::Character: {
        const qsizetype capacity = qsizetype(c.elementBytes / SQLLEN(sizeof(SQLWCHAR))) - 1;
        // The indicator gives the length before any cut, so it can exceed the buffer. Capping it
        // at the capacity, and then at the width, keeps the copy inside both the element and the
        // string.
        qsizetype units = ind == SQL_NO_TOTAL ? capacity : qMin<qsizetype>(ind / SQLLEN(sizeof(SQLWCHAR)), capacity);
        units = qMin<qsizetype>(units, c.field.width);
        // Blank-padded to the width, as a character field holds it.
        QString s(c.field.width, QLatin1Char(' '));
        std::memcpy(s.data(), p, std::size_t(units) * sizeof(char16_t));
        return Value::character(s);
    }
    case Type::Numeric:
    case Type::Currency:
        // SQL_NO_TOTAL gives no length, so the terminator is searched for; otherwise the length is
        // capped to leave the terminator out.
        return decimalValue(c.field, p, ind == SQL_NO_TOTAL ? SQLLEN(std::strlen(p)) : qMin(ind, kDecimalTextBytes - 1));
    case Type::Integer: {
        SQLBIGINT v;
        // Copied out because the buffer is a plain char array, which must not be read through a
        // pointer to another type.
        std::memcpy(&v, p, sizeof v);
        return Value::integer(v);
    }
    case Type::Logical: {
        SQLBIGINT v;
        std::memcpy(&v, p, sizeof v);
        return Value::logical(v != 0);
    }
    case Type::Float: {
        double v;
        std::memcpy(&v, p, sizeof v);
        return Value::floating(v);
    }
    case Type::Date: {
        SQL_DATE_STRUCT d;
        std::memcpy(&d, p, sizeof d);
        return Value::date(Date::fromYmd(d.year, d.month, d.day));
    }
    case Type::DateTime: {
        SQL_TIMESTAMP_STRUCT t;
        std::memcpy(&t, p, sizeof t);
        // The fraction is in nanoseconds: 12:34:56 with 789000000 gives 45296789 ms since
        // midnight.
        const int ms = ((int(t.hour) * 60 + t.minute) * 60 + t.second) * 1000 + int(t.fraction / 1000000u);
        return Value::dateTime(DateTime::fromParts(Date::fromYmd(t.year, t.month, t.day), ms));
    }
    // Long types do not come here; readRows takes them through longValue.
    default:
        return Value::null();
    }
}

// A long column of the current row, read whole in chunks.
Status longValue(SQLHSTMT stmt, SQLUSMALLINT col, const Column &c, Value &out)
{
    const bool wide = c.cType == SQL_C_WCHAR;
    const SQLLEN terminator = wide ? SQLLEN(sizeof(SQLWCHAR)) : 0;
    QByteArray bytes;
    std::vector<char> chunk(static_cast<std::size_t>(kChunkBytes));
    bool null = false;
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN rc = SQLGetData(stmt, col, c.cType, chunk.data(), kChunkBytes, &ind);
        // Earlier calls have already delivered the whole value, which can happen when the driver
        // did not tell the length.
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc))
            return odbc::errorFrom(SQL_HANDLE_STMT, stmt,
                                   QStringLiteral("A(z) %1 oszlop nem olvasható.").arg(c.field.name), Stage::Fetch);
        if (ind == SQL_NULL_DATA) {
            null = true;
            break;
        }
        // The indicator is what remained before this call. A text of 100000 bytes reports 100000
        // and yields 65534, then reports 34466 and ends. Each wide chunk closes with a terminator,
        // which must be left out or zeros would land inside the joined text.
        const bool more = ind == SQL_NO_TOTAL || ind > kChunkBytes - terminator;
        const SQLLEN got = more ? kChunkBytes - terminator : ind;
        bytes.append(chunk.data(), got);
        if (!more)
            break;
    }
    if (null)
        out = Value::null();
    else if (wide)
        out = Value::memo(QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()),
                                             bytes.size() / qsizetype(sizeof(char16_t))));
    else
        out = Value::binary(bytes, c.field.type == Type::General ? Type::General : Type::Blob);
    return {};
}

// Gives every bounded column buffers for `rows` rows but binds only those before `upTo`; the rest
// are filled later by SQLGetData. Calling it again may move the buffers, and the new SQLBindCol
// replaces the old pointers.
Status bindColumns(SQLHSTMT stmt, std::vector<Column> &columns, std::size_t upTo, int rows)
{
    for (std::size_t i = 0; i < columns.size(); ++i) {
        Column &c = columns[i];
        if (c.isLong)
            continue;
        c.data.assign(std::size_t(c.elementBytes) * std::size_t(rows), 0);
        c.indicator.assign(std::size_t(rows), 0);
        if (i >= upTo)
            continue;
        if (!SQL_SUCCEEDED(SQLBindCol(stmt, SQLUSMALLINT(i + 1), c.cType, c.data.data(), c.elementBytes,
                                      c.indicator.data())))
            return odbc::errorFrom(SQL_HANDLE_STMT, stmt, QStringLiteral("Az eredmény oszlopai nem köthetők."),
                                   Stage::Fetch);
    }
    return {};
}

Error fetchError(SQLHSTMT stmt)
{
    return odbc::errorFrom(SQL_HANDLE_STMT, stmt, QStringLiteral("Az eredmény sorai nem olvashatók."), Stage::Fetch);
}

// All columns bounded: row arrays, column-wise. The first block is small
// (a read by key has a row or a few, and a full block's buffers cost more to
// clear than its rows to read); the blocks after a full one are full size.
Status readBlocks(SQLHSTMT stmt, std::vector<Column> &columns, RowStore &store)
{
    // The driver writes into this counter and the status array on each fetch. Both die with this
    // function, so readResult clears the two pointers afterwards.
    SQLULEN fetched = 0;
    std::vector<SQLUSMALLINT> status;
    // Buffers, status array and array size have to change together before the next fetch, because
    // the driver fills up to `rows` elements in each of them.
    const auto sizeBlock = [&](int rows) -> Status {
        if (Status st = bindColumns(stmt, columns, columns.size(), rows); !st)
            return st;
        status.assign(std::size_t(rows), 0);
        if (!SQL_SUCCEEDED(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(rows)), 0)))
            return fetchError(stmt);
        SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, status.data(), 0);
        return {};
    };
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    int rows = kFirstBlockRows;
    if (Status st = sizeBlock(rows); !st)
        return st;
    for (;;) {
        const SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA)
            return {};
        if (!SQL_SUCCEEDED(rc))
            return fetchError(stmt);
        for (SQLULEN r = 0; r < fetched; ++r) {
            // SQLFetch can succeed for the block while one row failed; such a row fails the whole
            // read, so no result comes back with a row silently missing.
            if (status[r] == SQL_ROW_ERROR)
                return fetchError(stmt);
            if (status[r] != SQL_ROW_SUCCESS && status[r] != SQL_ROW_SUCCESS_WITH_INFO)
                continue;
            Row row;
            row.reserve(qsizetype(columns.size()));
            for (const Column &c : columns)
                row.append(boundValue(c, int(r)));
            store.appendLoaded(std::move(row));
        }
        // A block short of its size is the last: no fetch to learn that.
        if (fetched < SQLULEN(rows))
            return {};
        if (rows < kRowArraySize) {
            rows = kRowArraySize;
            if (Status st = sizeBlock(rows); !st)
                return st;
        }
    }
}

// Some long columns: one row per fetch; the columns before the first long one
// are bound, the rest read in order with SQLGetData.
Status readRows(SQLHSTMT stmt, std::vector<Column> &columns, RowStore &store)
{
    std::size_t firstLong = 0;
    // Relies on at least one long column, which readResult has checked; the loop has no other
    // stop.
    while (!columns[firstLong].isLong)
        ++firstLong;
    if (Status st = bindColumns(stmt, columns, firstLong, 1); !st)
        return st;
    for (;;) {
        const SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA)
            return {};
        if (!SQL_SUCCEEDED(rc))
            return fetchError(stmt);
        Row row;
        row.reserve(qsizetype(columns.size()));
        for (std::size_t i = 0; i < columns.size(); ++i) {
            Column &c = columns[i];
            const auto col = SQLUSMALLINT(i + 1);
            if (c.isLong) {
                Value v;
                if (Status st = longValue(stmt, col, c, v); !st)
                    return st;
                row.append(std::move(v));
                continue;
            }
            // SQLGetData by the basic ODBC rules works only on columns after the last bound one
            // and in rising order, so even short columns behind a long one are read here. The
            // value lands in the buffer that boundValue reads as row 0.
            if (i >= firstLong
                && !SQL_SUCCEEDED(SQLGetData(stmt, col, c.cType, c.data.data(), c.elementBytes, c.indicator.data())))
                return fetchError(stmt);
            row.append(boundValue(c, 0));
        }
        store.appendLoaded(std::move(row));
    }
}

}  // namespace

// `out` is set only on success. `shape` can be filled already when reading the rows fails.
Status readResult(Connection &connection, SQLHSTMT stmt, const QString &name, const QStringList &bytesColumns,
                  QHash<QString, FieldList> *declaredCache, ResultShape &shape, std::shared_ptr<ResultSet> &out)
{
    std::vector<Column> columns;
    if (shape.fields.isEmpty()) {
        if (Status st = describe(connection, stmt, bytesColumns, declaredCache, columns, shape.fromDeclaredTypes); !st)
            return st;
        for (const Column &c : columns)
            shape.fields.append(c.field);
    } else {
        // With a given shape, neither `bytesColumns` nor the declared types are consulted, so its
        // fields must match the statement's columns in number and order.
        columns.resize(std::size_t(shape.fields.size()));
        for (qsizetype i = 0; i < shape.fields.size(); ++i) {
            columns[std::size_t(i)].field = shape.fields[i];
            chooseCType(columns[std::size_t(i)]);
        }
    }
    bool anyLong = false;
    for (const Column &c : columns)
        anyLong = anyLong || c.isLong;
    auto store = std::make_shared<RowStore>(shape.fields);
    Status st = anyLong ? readRows(stmt, columns, *store) : readBlocks(stmt, columns, *store);
    // The buffers die here: nothing of them may stay set for a next result.
    SQLFreeStmt(stmt, SQL_UNBIND);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    // Back to one row per fetch: readRows binds buffers for a single row, and a size left at 256
    // would make the driver write past them.
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
    if (!st)
        return st;
    out = std::make_shared<ResultSet>(name, store);
    return {};
}

}  // namespace tav::db
