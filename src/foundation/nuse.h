#pragma once
// The shared opener of local table files: every table the procedure library
// and the forms open (cache copies, work tables, option files, logs) goes
// through nuse, which hands a failed opening to the error handler (errors.h):
// the user is told in Hungarian and the error is appended to errors.dbf.

#include "platform/rows/data_scope.h"

#include <QString>
#include <source_location>

namespace tav {

// The table file that `dbfnev` names below the working folder (either
// separator, letter case as on disk): a name without an extension is
// `<name>.dbf`, one with an extension is taken as it is ('formok.stp').
QString localTablePath(const QString &dbfnev);

// The alias a table opened as `dbfnev` gets when none is given: 'dbf\tlt' -> 'tlt'.
QString defaultAlias(const QString &dbfnev);

// Opens the local table `dbfnev` in `scope` and makes it current: `megmod`
// exclusive, else shared; under `aliasnev` ('' takes the name's last part
// without its extension); with `agen` once more although this program has it
// open already (USE AGAIN); `uzenj` false lets the handler log the error
// without telling the user. An alias already open is only made current (its
// order kept). A table whose index has tags is put in the order of its first
// tag. False when the opening failed: the error went to Errors on behalf of
// `where`, the routine that asked for the table.
bool nuse(DataScope &scope, const QString &dbfnev, bool megmod = false, const QString &aliasnev = {},
          bool agen = false, bool uzenj = true, std::source_location where = std::source_location::current());
// The same in the global data scope.
bool nuse(const QString &dbfnev, bool megmod = false, const QString &aliasnev = {}, bool agen = false,
          bool uzenj = true, std::source_location where = std::source_location::current());

}  // namespace tav
