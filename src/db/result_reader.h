#pragma once
// Internal to the db layer: reads the current result of an executed
// statement into a result set, by block fetch (row arrays bound column-wise)
// when every column has a bounded width, row by row with long text and binary
// read whole in chunks otherwise.

#include "db/connection.h"
#include "db/odbc_environment.h"
#include "platform/rows/result_set.h"

#include <QStringList>

#include <memory>

namespace tav::db {

//! Rows fetched per round trip in block mode.
constexpr int kRowArraySize = 256;

//! Reads every row of the current result of `stmt` (which has columns) into
//! a new result set named `name`. Field types come from the driver's column
//! descriptions, or from the declared types of the base tables where the
//! connection's dialect asks for it; the columns named in `bytesColumns` (any
//! letter case) are read as binary whatever their type.
Status readResult(Connection &connection, SQLHSTMT stmt, const QString &name, const QStringList &bytesColumns,
                  std::shared_ptr<ResultSet> &out);

}  // namespace tav::db
