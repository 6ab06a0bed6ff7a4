#pragma once
// Internal to the db layer: reads the current result of an executed
// statement into a result set, by block fetch (row arrays bound column-wise)
// when every column has a bounded width, row by row with long text and binary
// read whole in chunks otherwise.

#include "db/connection.h"
#include "db/odbc_environment.h"
#include "platform/rows/result_set.h"

#include <QHash>
#include <QStringList>

#include <memory>

namespace tav::db {

//! Rows fetched per round trip in block mode: the first block, then the
//! rest.
constexpr int kFirstBlockRows = 8;
constexpr int kRowArraySize = 256;

//! The fields of a result: given (a kept statement's result), they are used
//! as they are; empty, they are described and filled in.
struct ResultShape {
    FieldList fields;
    //! Every column took its type from the catalogue or is read as bytes:
    //! none depends on what the driver guessed from the first rows.
    bool fromDeclaredTypes = false;
};

//! Reads every row of the current result of `stmt` (which has columns) into
//! a new result set named `name`. Field types come from the driver's column
//! descriptions, or from the declared types of the base tables where the
//! connection's dialect asks for it (taken from and added to
//! `declaredCache` when one is given); the columns named in `bytesColumns`
//! (any letter case) are read as binary whatever their type.
Status readResult(Connection &connection, SQLHSTMT stmt, const QString &name, const QStringList &bytesColumns,
                  QHash<QString, FieldList> *declaredCache, ResultShape &shape, std::shared_ptr<ResultSet> &out);

}  // namespace tav::db
