#pragma once
// The older column builder of the list grid, for module programs that still
// call it: the columns of the grid a_kgrid1 in a container, one per
// dictionary row in the dictionary's order whose field the result set has.
// It restores no stored layout and keeps the grid within 765 pixels.

#include <QString>

class QWidget;

namespace tav {

class kgrid_init {
public:
    static constexpr int maxGridWidth = 765;
    static constexpr int maxSearchFormWidth = 795;

    // Builds the columns of `ocontainer`'s a_kgrid1 over the result set
    // `recsource` of the grid's form from the dictionary cursor `struk_file`
    // and sizes the grid; a search-and-pick form narrower than the grid is
    // widened. False when the container has no such grid or the form's scope
    // lacks either set.
    bool start(const QString &recsource, const QString &struk_file, QWidget *ocontainer);
};

}  // namespace tav
