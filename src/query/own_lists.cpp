// "Hozzáadás saját listákhoz ": the user's own-list menu `sajmenu.dbf`, which
// the module programs read when they start.
#include "query/query_builder.h"

#include "foundation/nuse.h"
#include "foundation/record_lock.h"
#include "foundation/utility.h"
#include "platform/rows/data_scope.h"
#include "platform/table/local_table.h"
#include "query/row_access.h"

#include <QFile>
#include <QFileInfo>

namespace tav {

namespace {

const QString kOwnLists = QStringLiteral("sajmenu");

// Only used when the user has no `sajmenu.dbf` yet; an existing table is opened with the structure
// it already has.
FieldList ownListFields()
{
    return {Field{QStringLiteral("cim"), Type::Character, 40}, Field{QStringLiteral("stru"), Type::Character, 8},
            Field{QStringLiteral("dbfek"), Type::Character, 20}, Field{QStringLiteral("alkok"), Type::Character, 40},
            Field{QStringLiteral("sorrend"), Type::Numeric, 2}};
}

// Closes the own-list table on every way out.
struct CloseOnExit {
    DataScope &scope;
    ~CloseOnExit() { scope.close(kOwnLists); }
};

}  // namespace

// Answers true only once the row is written. The duplicate and unsaved checks come before Add(),
// so a refused query leaves no empty row in the menu.
bool QueryBuilder::addToOwnList()
{
    CurrentAreaGuard keep(*scope_);
    const QString path = localTablePath(kOwnLists);
    if (!QFile::exists(path)) {
        const TableOpenResult made = LocalTable::create(path, ownListFields(), TableOpenMode::Shared);
        if (!made.ok()) {
            messagebox2(made.error.message, msgbox::IconStop);
            return false;
        }
    }
    if (!nuse(*scope_, kOwnLists))
        return false;
    // Declared after nuse() has succeeded, so the early returns below close a table that is really
    // open.
    CloseOnExit close{*scope_};
    const auto lists = set(kOwnLists);
    const QString heading = title();
    // The title is the key of the menu: the comparison ignores outer blanks in the stored `cim`
    // but not case.
    if (lists->locate(predicate([&](const RowView &row) {
            return row.value(QStringLiteral("cim")).value_or(Value()).text().trimmed() == heading;
        }))) {
        messagebox2(QStringLiteral("Már van ilyen néven kedvenc lista!"), msgbox::IconStop);
        return false;
    }
    if (fileName.trimmed().isEmpty()) {
        messagebox2(QStringLiteral("Nincs elmentve a lekérdezés! Először mentse el"), msgbox::IconStop);
        return false;
    }
    if (!Add(*scope_))
        return false;
    // Lower case first, so that the extension is recognised in any spelling: "D:/work/Sales.ALK"
    // becomes "sales.alk" and then "sales".
    QString stem = QFileInfo(fileName.trimmed()).fileName().toLower();
    if (stem.endsWith(QLatin1String(".alk")))
        stem.chop(4);
    rows::put(*lists, "cim", heading);
    rows::put(*lists, "stru", sfile);
    rows::put(*lists, "dbfek", tfile);
    // Counted after Add(), so the new row is included and goes to the end of the menu.
    rows::put(*lists, "sorrend", lists->recCount());
    rows::put(*lists, "alkok", stem);
    lists->unlockRecord();
    // Closed here already, so the table is not held open while the user reads the message.
    scope_->close(kOwnLists);
    messagebox2(QStringLiteral("Menühöz hozzáadva! A program újraindításakor jelenik meg!"), msgbox::IconExclamation);
    return true;
}

}  // namespace tav
