#pragma once
// The SQL gateway: every statement of the system runs through call_sql on
// the current connection. A failure that applied nothing is tried again (up
// to three attempts, the user told once between the second and the third);
// any other failure, or the third, shows the statement to the user and
// leaves it in hiba.sql of the working folder. With `_debug` every statement
// is shown first and kept in command.sql.

#include "db/markers.h"
#include "db/statement.h"
#include "platform/rows/data_scope.h"

#include <QString>

namespace tav {

// Whose statement it is: result names open in the caller's data scope, and
// markers read the caller's own variables first. Without a scope the global
// one serves.
struct SqlCaller {
    DataScope *scope = nullptr;
    const db::ParameterResolver *variables = nullptr;

    DataScope &dataScope() const { return scope ? *scope : *DataScope::global(); }
};

// What a marker names, as the caller sees it: ?name and ?m.name a variable
// of the caller, else a public variable, else (for ?name) a field of the
// current row of the current work area; ?alias.column a column of the
// current row of the set open under alias (blank at end of file).
class CallerResolver : public db::ParameterResolver {
public:
    explicit CallerResolver(const SqlCaller &caller) : caller_(caller) {}
    std::optional<Value> lookup(const db::MarkerRef &marker) const override;

private:
    SqlCaller caller_;
};

// Whether the rows also go to a local table <hova>.dbf of the working folder
// (cursor_to_dbf), which then stands open under the result name.
enum class LocalCopy { No, Yes };

// Runs `mit`; with a result name the rows open under it in the caller's scope
// (replacing a set of that name). True when the statement ran (and the
// local copy, when asked for, was made). `reading` names columns fetched as
// bytes (files kept in the database).
bool call_sql(const SqlCaller &caller, const QString &mit, const QString &hova = {},
              LocalCopy curs_dbf = LocalCopy::No, const db::ReadOptions &reading = {});
// The same for a caller that works in the global data scope.
bool call_sql(const QString &mit, const QString &hova = {}, LocalCopy curs_dbf = LocalCopy::No);

}  // namespace tav
