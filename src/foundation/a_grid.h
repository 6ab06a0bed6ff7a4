#pragma once
// The base grid: a table view over a result set without a delete-mark
// column and with a vertical scroll bar only. The row whose record number is
// the host form's rec_ker is drawn in the active colours, every other row in
// the read-only colours.
//
// Its columns are a column model over the set (every field unless told
// otherwise). The grid's current row and the set's record pointer follow each
// other: moving in the grid moves the pointer and signals rowChanged();
// after moving the pointer, changing the order, the filter or the rows from
// outside, call refresh() (or showCurrentRecord() when only the pointer moved).

#include "foundation/base_control.h"
#include "foundation/grid_column_model.h"

#include <QColor>
#include <QTableView>
#include <memory>
#include <utility>
#include <vector>

namespace tav {

class ResultSet;
class ResultSetModel;

class a_grid : public a_control<QTableView> {
    Q_OBJECT
public:
    explicit a_grid(QWidget *parent = nullptr);

    // Shows `set` (its visible records in its order) with every field as a column.
    void setResultSet(std::shared_ptr<ResultSet> set);
    ResultSet *resultSet() const;
    ResultSetModel *resultSetModel() const { return model_; }
    grid_column_model *columnModel() const { return columns_; }

    // The columns in display order; widths of 0 keep the current width.
    void setColumns(std::vector<grid_column> columns);
    // Cells cannot be edited.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    // The record number of the current row, 0 when there is none.
    int currentRecno() const;
    // Makes the row of the set's current record the current row.
    void showCurrentRecord();
    // Takes a new snapshot of the set and follows its pointer.
    void refresh();

    // Back and fore colour of the model row `row`.
    std::pair<QColor, QColor> rowColours(int row) const;

signals:
    // The user moved the current row to the record `recno`; the set's pointer
    // is already on it. Following the pointer (showCurrentRecord, refresh)
    // does not signal.
    void rowChanged(int recno);

protected:
    // The columns a new result set is shown in: every field.
    virtual std::vector<grid_column> columnsFor(const ResultSet &set) const;
    void creation() override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void followPointer(int column);
    // `column`, or the first column whose cells take the focus when it refuses.
    int enterableColumn(int column) const;

    ResultSetModel *model_ = nullptr;
    grid_column_model *columns_ = nullptr;
    bool following_ = false;
};

}  // namespace tav
