/*
 * Maps database column types to run-time fields by two routes: from the type codes a driver
 * reports, and from the type text in a table's declaration. Both end in make(), which sets the
 * width, with text() and number() applying the limits for character and decimal columns. The
 * routes are meant to agree, so bigint, for one, becomes the same field in each; change a mapping
 * in both places. They differ on unknown types: the first falls back to a memo, the second returns
 * nothing.
 */
#include "db/column_types.h"

#include "db/odbc_environment.h"

#include <QRegularExpression>

namespace tav::db {

namespace {

// The fixed widths the table files give the types that have no width of their own.
Field make(const QString &name, Type type, bool nullable, int width = 0, int decimals = 0)
{
    Field f;
    f.name = name;
    f.type = type;
    f.nullable = nullable;
    f.decimals = decimals;
    // The width passed in counts for character, numeric and float fields; for the other types it
    // is ignored.
    switch (type) {
    case Type::Character:
    case Type::Numeric:
    case Type::Float:
        f.width = width;
        break;
    case Type::Logical:
        f.width = 1;
        break;
    case Type::Integer:
    case Type::Memo:
    case Type::General:
    case Type::Blob:
        f.width = 4;
        break;
    default:  // D, T, Y
        f.width = 8;
        break;
    }
    return f;
}

// A width of 0 stands for a text without a limit, and one above kMaxCharacterWidth does not fit a
// character field; both become memos.
Field text(const QString &name, qint64 width, bool nullable)
{
    if (width <= 0 || width > kMaxCharacterWidth)
        return make(name, Type::Memo, nullable);
    return make(name, Type::Character, nullable, int(width));
}

// Precision ends up between 1 and 38, with 18 when none is given, and scale between 0 and 18. A
// precision of 50 with scale 20 becomes 38 and 18.
Field number(const QString &name, qint64 precision, int scale, bool nullable)
{
    if (precision <= 0)
        precision = 18;
    return make(name, Type::Numeric, nullable, int(qMin<qint64>(precision, 38)), qBound(0, scale, 18));
}

}  // namespace

Field fieldFromColumn(const ColumnInfo &c)
{
    const QString type = c.typeName.toLower();
    // The type name is looked at before the code, because a driver may report money under a
    // decimal code, and the switch would then make it Numeric instead of Currency.
    if (type == QLatin1String("money") || type == QLatin1String("smallmoney"))
        return make(c.name, Type::Currency, c.nullable);
    // The text form of a GUID has 32 hexadecimal digits and 4 hyphens, 36 characters.
    if (type == QLatin1String("uniqueidentifier") || c.sqlType == SQL_GUID)
        return make(c.name, Type::Character, c.nullable, 36);
    switch (c.sqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
        return text(c.name, c.size, c.nullable);
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
        return make(c.name, Type::Memo, c.nullable);
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return number(c.name, c.size, c.decimals, c.nullable);
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
        return make(c.name, Type::Integer, c.nullable);
    // A 64-bit value has up to 19 digits and a sign, which the 4-byte Integer field cannot hold,
    // so it becomes a Numeric of width 20.
    case SQL_BIGINT:
        return number(c.name, 20, 0, c.nullable);
    case SQL_BIT:
        return make(c.name, Type::Logical, c.nullable);
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return make(c.name, Type::Float, c.nullable, 20, 6);
    // Dates and timestamps have one code in ODBC 2 and another in ODBC 3; both are accepted.
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return make(c.name, Type::Date, c.nullable);
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return make(c.name, Type::DateTime, c.nullable);
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return make(c.name, Type::Blob, c.nullable);
    default:
        return make(c.name, Type::Memo, c.nullable);
    }
}

std::optional<Field> fieldFromDeclaredType(const QString &name, const QString &declared, bool nullable)
{
    // Takes the whole declaration apart into name, length and scale: "Decimal(12, 2)" gives
    // "Decimal", "12" and "2". The length may be the word max, and the parentheses may be missing.
    // Any other text after them makes the match fail, and the column gets no field.
    static const QRegularExpression re(
        QStringLiteral("\\A\\s*([a-z_ ]*?)\\s*(?:\\(\\s*(max|\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?\\s*\\z"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(declared);
    if (!m.hasMatch())
        return std::nullopt;
    // Runs of blanks inside the name shrink to one, so "double   precision" still meets its entry
    // below.
    const QString base = m.captured(1).toLower().simplified();
    const QString len = m.captured(2).toLower();
    const bool hasLength = !len.isEmpty();
    // "max" becomes 0, which text() turns into a memo.
    const qint64 n = len == QLatin1String("max") ? 0 : len.toLongLong();
    const int scale = m.captured(3).toInt();

    static const QStringList chars = {"char", "varchar", "nchar", "nvarchar", "character", "varying character",
                                      "character varying", "native character", "nvarchar2", "varchar2"};
    if (chars.contains(base)) {
        // Without a length, char and nchar are one character wide, as in SQL. The others, such as
        // varchar, have no known limit and become memos.
        if (!hasLength)
            return base.endsWith(QLatin1String("char")) && !base.contains(QLatin1String("var"))
                ? make(name, Type::Character, nullable, 1)
                : make(name, Type::Memo, nullable);
        return text(name, n, nullable);
    }
    if (base == QLatin1String("text") || base == QLatin1String("ntext") || base == QLatin1String("clob")
        || base == QLatin1String("memo"))
        return make(name, Type::Memo, nullable);
    // A plain "decimal" is 18 digits with no decimals; "decimal(8)" also has scale 0, since a
    // missing scale reads as 0.
    if (base == QLatin1String("decimal") || base == QLatin1String("numeric"))
        return number(name, hasLength ? n : 18, scale, nullable);
    if (base == QLatin1String("money") || base == QLatin1String("smallmoney"))
        return make(name, Type::Currency, nullable);
    if (base == QLatin1String("int") || base == QLatin1String("integer") || base == QLatin1String("smallint")
        || base == QLatin1String("tinyint"))
        return make(name, Type::Integer, nullable);
    if (base == QLatin1String("bigint"))
        return number(name, 20, 0, nullable);
    if (base == QLatin1String("bit") || base == QLatin1String("boolean") || base == QLatin1String("logical"))
        return make(name, Type::Logical, nullable);
    if (base == QLatin1String("date"))
        return make(name, Type::Date, nullable);
    if (base == QLatin1String("datetime") || base == QLatin1String("smalldatetime") || base == QLatin1String("datetime2")
        || base == QLatin1String("timestamp"))
        return make(name, Type::DateTime, nullable);
    if (base == QLatin1String("float") || base == QLatin1String("real") || base == QLatin1String("double")
        || base == QLatin1String("double precision"))
        return make(name, Type::Float, nullable, 20, 6);
    if (base == QLatin1String("image") || base == QLatin1String("blob") || base == QLatin1String("varbinary")
        || base == QLatin1String("binary"))
        return make(name, Type::Blob, nullable);
    if (base == QLatin1String("uniqueidentifier"))
        return make(name, Type::Character, nullable, 36);
    // Reached by an unknown type name and by an empty declaration, which SQLite allows. The caller
    // then decides what to do with the column.
    return std::nullopt;
}

}  // namespace tav::db
