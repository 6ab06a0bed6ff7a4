/*
 * Runs the search form over a master table and turns the picked row's key into a condition value.
 */
#include "query/master_lookup.h"

#include "entry/ker_form.h"
#include "foundation/form_windows.h"
#include "platform/rows/data_scope.h"
#include "query/row_access.h"

namespace tav {

std::optional<QString> pickMasterKey(const std::shared_ptr<DataScope> &scope, const QString &master,
                                     const QString &keyField)
{
    const QString name = master.trimmed().toUpper();
    // Remembered before the form runs, because afterwards the set may be open either way.
    const bool load = !scope->used(name);
    registerSearchForm();
    const std::optional<Value> result = runModalForm(QStringLiteral("ker_form"), {name, name, load}, scope);
    const std::shared_ptr<ResultSet> list = scope->set(name);
    std::optional<QString> key;
    // The key is read before the set is closed; past either end there is no row to read.
    if (result && result->toInt() != 0 && list && !list->eof() && !list->bof())
        key = rows::text(*list, keyField.trimmed());
    if (load && list)
        scope->close(name);
    return key;
}

QString valueWithKey(const QString &relation, const QString &value, const QString &key)
{
    // With ':' the value "12 " and the key "7" give "12,7"; with other relations just "7".
    const bool listed = relation == QLatin1String(":") || relation == QLatin1String("^");
    return listed ? value.trimmed() + u',' + key : key;
}

}  // namespace tav
