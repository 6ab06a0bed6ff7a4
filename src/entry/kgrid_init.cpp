/*
 * Finds the grid by name in the container, takes its form's data scope, and gives the grid a
 * column for each visible dictionary row whose field the set has. It then fits the grid, and if
 * needed the search form, to the columns.
 */
#include "entry/kgrid_init.h"

#include "entry/a_kgrid.h"
#include "entry/ker_form.h"
#include "entry/kgrid_columns.h"
#include "foundation/a_form.h"
#include "platform/rows/data_scope.h"

#include <algorithm>

namespace tav {

bool kgrid_init::start(const QString &recsource, const QString &struk_file, QWidget *ocontainer)
{
    auto *grid = ocontainer ? ocontainer->findChild<a_kgrid *>(QStringLiteral("a_kgrid1")) : nullptr;
    auto *form = grid ? dynamic_cast<a_form *>(control_host::of(grid)) : nullptr;
    if (!form)
        return false;
    DataScope &scope = form->dataScope();
    const std::shared_ptr<ResultSet> set = scope.set(recsource);
    const std::shared_ptr<ResultSet> struk = scope.set(struk_file);
    if (!set || !struk)
        return false;
    std::vector<grid_column> columns;
    for (const int recno : struk->visibleRecnos()) {
        const RowView row(struk->store().get(), recno - 1);
        const QString described = describedField(row);
        if (!described.isEmpty() && set->fieldIndex(described) >= 0)
            columns.push_back(describedColumn(row, recsource));
    }
    grid->showColumns(set, std::move(columns));

    // Columns of 300 and 500 make 834, cut to 765; a search form 620 wide is then widened to 765 +
    // 30 = 795.
    int total = 34;
    for (int c = 0; c < grid->columnModel()->columnCount(); ++c)
        total += grid->columnWidth(c);
    grid->resize(std::min(total, maxGridWidth), grid->height());
    if (auto *search = dynamic_cast<ker_form *>(form); search && search->width() < grid->width())
        search->widenFor(std::min(maxSearchFormWidth, grid->width() + 30));
    // On success the list is left as the scope's current set.
    scope.select(recsource);
    return true;
}

}  // namespace tav
