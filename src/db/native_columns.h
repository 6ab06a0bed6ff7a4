#pragma once
// The columns of a table in the server's own types (type name and size as
// the database declares them), for the system update's comparison of a
// table with its description.

#include "db/column_types.h"
#include "db/connection.h"

#include <QList>

namespace tav::db {

//! Name, native type name and size of each column of `table`, in order
//! (the size is the declared length of a character column, else 0). An
//! unknown table gives no columns.
Status listNativeColumns(Connection &connection, const QString &table, QList<ColumnInfo> &columns);

}  // namespace tav::db
