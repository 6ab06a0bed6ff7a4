/*
 * Sets up simple grids on top of a_grid: focus comes by a click, a row change is passed to the
 * host form, and the six-column variant trims the set's fields and blocks entry in some of them.
 */
#include "entry/a_grids.h"

#include "foundation/a_form.h"
#include "platform/rows/result_set.h"

namespace tav {

a_grids::a_grids(QWidget *parent) : a_grid(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    connect(this, &a_grid::rowChanged, this, [this] {
        if (auto *form = dynamic_cast<a_form *>(host()))
            form->gridRowChanged(currentIndex().column() + 1);
    });
}

void a_grids::g_setup(int cul, const QString &p1, std::optional<int> p2)
{
    if (!columnModel() || cul < 1 || cul > columnModel()->columnCount())
        return;
    columnModel()->setCaption(cul - 1, p1);
    if (p2)
        setColumnWidth(cul - 1, *p2);
}

a_grids1::a_grids1(QWidget *parent) : a_grids(parent) {}

std::vector<grid_column> a_grids1::columnsFor(const ResultSet &set) const
{
    std::vector<grid_column> columns = grid_column_model::allFields(set);
    if (columns.size() > std::size_t(columnCount))
        columns.resize(std::size_t(columnCount));
    // Counted from 0, so the third and fourth columns keep their setting; the size test allows for
    // a set with fewer fields.
    for (const std::size_t refusing : {0u, 1u, 4u, 5u})
        if (refusing < columns.size())
            columns[refusing].enterable = false;
    return columns;
}

}  // namespace tav
