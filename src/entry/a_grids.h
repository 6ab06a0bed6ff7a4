#pragma once
// The simple grids offered to the module programs. a_grids is outside the tab
// order, its header captions and widths set per column by g_setup, and tells
// its host form each row change through grid1_afterrowcolchange. a_grids1
// shows six columns; only the cells of the third and fourth take the focus.

#include "foundation/a_grid.h"

#include <optional>

namespace tav {

class a_grids : public a_grid {
    Q_OBJECT
public:
    explicit a_grids(QWidget *parent = nullptr);

    // Column `cul` (from 1) gets the caption `p1` and, when given, the width `p2`.
    void g_setup(int cul, const QString &p1, std::optional<int> p2 = std::nullopt);
};

class a_grids1 : public a_grids {
    Q_OBJECT
public:
    explicit a_grids1(QWidget *parent = nullptr);

    static constexpr int columnCount = 6;

protected:
    std::vector<grid_column> columnsFor(const ResultSet &set) const override;
};

}  // namespace tav
