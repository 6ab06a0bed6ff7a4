#pragma once
// The read-only list grid: columns built from a result set and its dictionary
// cursor, rows sorted by a header click (the tag made on the fly), a header
// popup to freeze columns, sort, reorder columns and store the layout, each
// user's layout kept per form and table, and the cells' keys routed to the
// host. Hosts name it a_kgrid1.

#include "foundation/a_grid.h"
#include "platform/value/value.h"

#include <QIcon>
#include <functional>
#include <optional>
#include <vector>

class QTableView;

namespace tav {

class a_form;

class a_kgrid : public a_grid {
    Q_OBJECT
public:
    // The one picture a header shows, which is also the column's state.
    enum class marker { none, up, down, pin_in, pin_out };

    explicit a_kgrid(QWidget *parent = nullptr);

    bool save_now = false;  //!< a save or a layout restore is running
    QString last_index;     //!< key of the last sort chosen in the grid
    QString struk_filen;    //!< the dictionary cursor setup() was given

    // Builds the columns over the result set `recsource` of the host form's
    // data scope with captions, widths, bindings and masks from the
    // dictionary cursor `struk_file`, restores the user's stored layout and
    // sizes the grid in `ocontainer` (default: the host form).
    void setup(const QString &recsource, const QString &struk_file, QWidget *ocontainer = nullptr);
    // One column per field of `recsource`, headed by its name in lower case;
    // no dictionary, no stored layout.
    void showFields(const QString &recsource);
    // Shows `set` in `columns`, numbered from 1 in this order: no markers,
    // nothing frozen, no stored layout.
    void showColumns(const std::shared_ptr<ResultSet> &set, std::vector<grid_column> columns);
    // Column numbers count from 1 in the order the columns were built.
    void change_index(int ncol);
    void freeze_change(int ncol);
    // Stores the layout only when called with an argument.
    void grid_save(const std::optional<Value> &argument = std::nullopt);
    void change_col();
    // True when the key was handled here; false leaves it to the grid.
    bool hot_keys(int nkeycode, int nshiftaltctrl);

    marker headerMarker(int ncol) const;
    int frozenColumns() const { return frozen_; }
    int displayPosition(int ncol) const;
    // Puts the columns into display positions: positions[i] is column i+1's.
    void setDisplayPositions(const std::vector<int> &positions);
    // The view that holds the frozen columns over the left edge.
    QTableView *frozenView() const { return frozenView_; }
    // The keys of the cells that neither the grid nor Esc handle, F9 among
    // them, go to the host's hot keys (its hot_menu rows), or to
    // `dispatcher` when one is set; it tells whether it used the key.
    void setKeyDispatcher(std::function<bool(int nkeycode, int nshiftaltctrl)> dispatcher);

    static QIcon markerIcon(marker m);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    a_form *hostForm() const;
    QString columnField(int ncol) const;
    void setMarker(int ncol, marker m);
    void setFrozen(int count);
    void attachFrozenView();
    void layOutFrozenView();
    void restoreLayout();
    void sizeIn(QWidget *container);

    std::vector<marker> markers_;
    int frozen_ = 0;
    QTableView *frozenView_ = nullptr;
    std::function<bool(int, int)> dispatcher_;
};

}  // namespace tav
