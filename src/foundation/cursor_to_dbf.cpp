/*
 * Moves a result set into a local table file and reopens it under the same alias, writing before
 * closing so that a failed write costs no rows.
 */
#include "foundation/cursor_to_dbf.h"

#include "foundation/nuse.h"
#include "foundation/utility.h"
#include "platform/table/local_table.h"


namespace tav {

bool cursor_to_dbf(DataScope &scope, const QString &_curs_nev, const QString &_hova_masoljam)
{
    const auto set = scope.set(_curs_nev);
    if (!set) {
        messagebox2(QStringLiteral("Nincs ilyen eredménytábla: ") + _curs_nev, msgbox::IconStop);
        return false;
    }
    const QString table = _hova_masoljam + _curs_nev;
    const TableError written = LocalTable::writeTable(localTablePath(table), set->fields(), set->store().get());
    if (written.number != 0) {
        messagebox2(written.message, msgbox::IconStop);
        return false;
    }
    // The rows are in the file now; the name goes over to it.
    scope.close(_curs_nev);
    // If this opening fails, the result set is already closed, but its rows remain in the table
    // file.
    return nuse(scope, table, false, _curs_nev);
}

}  // namespace tav
