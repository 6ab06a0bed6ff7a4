#include "foundation/cursor_to_dbf.h"

#include "foundation/utility.h"
#include "platform/local_table.h"


namespace tav {

bool cursor_to_dbf(DataScope &scope, const QString &_curs_nev, const QString &_hova_masoljam)
{
    const auto set = scope.set(_curs_nev);
    if (!set) {
        messagebox2(QStringLiteral("Nincs ilyen eredménytábla: ") + _curs_nev, msgbox::IconStop);
        return false;
    }
    const QString path = workingPath(_hova_masoljam + _curs_nev + QStringLiteral(".dbf"));
    const TableError written = LocalTable::writeTable(path, set->fields(), set->store().get());
    if (written.number != 0) {
        messagebox2(written.message, msgbox::IconStop);
        return false;
    }
    const TableOpenResult opened = LocalTable::open(path);
    if (!opened.ok()) {
        messagebox2(opened.error.message, msgbox::IconStop);
        return false;
    }
    scope.open(std::make_shared<ResultSet>(_curs_nev, opened.store), _curs_nev);
    return true;
}

}  // namespace tav
