#pragma once
// Running one statement of the system: the connection's dialect rewrites it,
// every ?name marker is bound as a typed parameter from the caller's
// resolver, and each result with columns is read whole into a result set.
// Nothing runs when a marker cannot be resolved.

#include "db/connection.h"
#include "db/markers.h"
#include "platform/rows/data_scope.h"
#include "platform/rows/result_set.h"

#include <QList>
#include <QStringList>

#include <memory>

namespace tav::db {

//! How the rows of the results are read.
struct ReadOptions {
    //! Columns read as their bytes whatever type the driver gives them (a file
    //! kept in a text column must not be decoded as text); any letter case.
    QStringList bytesColumns;
};

struct StatementResults {
    //! Every result that had columns, in order.
    QList<std::shared_ptr<ResultSet>> sets;
    //! Rows changed by the last result without columns; -1 when none said.
    qint64 rowsAffected = -1;
};

//! Runs `sql` on `connection`; the result sets are named `name`, `name1`,
//! `name2`, ... in order. On failure the error carries `sql` as its statement.
Status execute(Connection &connection, const QString &sql, const ParameterResolver &parameters,
               StatementResults &results, const QString &name = QStringLiteral("sqlresult"),
               const ReadOptions &options = {});

//! Runs `sql` for its effect; any rows it returns are read and dropped.
Status execute(Connection &connection, const QString &sql, const ParameterResolver &parameters);

//! Runs `sql` and opens its result sets in `scope` under `name`, `name1`, ...
//! (each replacing a set of the same alias; the first becomes current). When
//! the statement fails the scope is left as it was; a name the scope refuses
//! as an alias is an error after the statement has run.
Status executeInto(Connection &connection, const QString &sql, const ParameterResolver &parameters,
                   DataScope &scope, const QString &name, const ReadOptions &options = {});

}  // namespace tav::db
