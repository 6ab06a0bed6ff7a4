#pragma once
// A result set turned into a local table file.

#include "platform/rows/data_scope.h"

#include <QString>

namespace tav {

// Writes the rows and columns of the result set `_curs_nev` of `scope` to
// the local table <_hova_masoljam><_curs_nev>.dbf (with its memo file when
// it has memo columns; a folder prefix such as 'Common\', '' for the working
// folder) and leaves that table open shared and current under the alias
// `_curs_nev` in place of the result set. The table is written beside its
// target and renamed over it, and an older table's index files go. False,
// after telling the user, when a step fails; when the file could not be
// written the result set stays open as it was, so its rows are not lost.
bool cursor_to_dbf(DataScope &scope, const QString &_curs_nev, const QString &_hova_masoljam = {});

}  // namespace tav
