#pragma once
// How database column types become the run time's field types: one place for
// the driver's type codes and one for declared type texts (the catalogue's
// "decimal(12,2)"), so that a result set and a catalogue read agree.
//
//   char/varchar(n), n <= 254   C(n)      text, ntext, longer or (max)   M
//   decimal/numeric(p,s)        N(p,s)    money, smallmoney              Y
//   int, smallint, tinyint      I         bigint                         N(20,0)
//   bit                         L         float, real, double            F(20,6)
//   date                        D         datetime, smalldatetime        T
//   binary, varbinary, image    W (blob)  uniqueidentifier               C(36)

#include "platform/value/field.h"

#include <QString>

#include <optional>

namespace tav::db {

//! What a driver tells about a column (SQLDescribeCol, SQLColAttribute).
struct ColumnInfo {
    QString name;
    int sqlType = 0;         //!< SQL_* type code
    qint64 size = 0;         //!< characters for text, precision for numbers
    int decimals = 0;        //!< scale
    bool nullable = true;
    QString typeName;        //!< the driver's type name ("money", "varchar")
    QString baseTable;       //!< the table the column comes from, "" for expressions
    QString baseColumn;
};

//! Widest text that stays a character field; longer text is memo.
constexpr int kMaxCharacterWidth = 254;

//! The field for a column as the driver describes it.
Field fieldFromColumn(const ColumnInfo &column);

//! The field for a declared type text such as "decimal(12,2)", "varchar(40)"
//! or "money" (any case); nullopt for a type this table does not know.
std::optional<Field> fieldFromDeclaredType(const QString &name, const QString &declared, bool nullable);

}  // namespace tav::db
