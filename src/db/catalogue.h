#pragma once
// What the database says about itself: its tables, the columns of a table as
// run-time fields, and the identity value of the last insert.

#include "db/connection.h"
#include "platform/value/field.h"

#include <QStringList>

#include <cstdint>

namespace tav::db {

//! The names of the user tables, as the catalogue spells them.
Status listTables(Connection &connection, QStringList &tables);

//! The columns of `table` in order, as fields: type, width, decimals and
//! nullability. Where the dialect wants it, the declared types decide.
Status listColumns(Connection &connection, const QString &table, FieldList &fields);

//! The columns of `table` by their declared types (SQLite's table_info),
//! for the dialects that report types loosely. Columns of a type the type
//! table does not know are left out; an unknown table gives no fields.
Status declaredColumns(Connection &connection, const QString &table, FieldList &fields);

//! The identity value that the last insert on this connection produced.
Status lastInsertId(Connection &connection, std::int64_t &id);

}  // namespace tav::db
