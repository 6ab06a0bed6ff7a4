#pragma once
// The base grid: a table view over a result set without a delete-mark
// column and with a vertical scroll bar only. The row whose record number is
// the host form's rec_ker is drawn in the active colours, every other row in
// the read-only colours.

#include "foundation/base_control.h"

#include <QColor>
#include <QTableView>
#include <memory>
#include <utility>

namespace tav {

class ResultSet;
class ResultSetModel;

class a_grid : public a_control<QTableView> {
    Q_OBJECT
public:
    explicit a_grid(QWidget *parent = nullptr);

    // Shows `set` (its visible records in its order).
    void setResultSet(std::shared_ptr<ResultSet> set);
    ResultSetModel *resultSetModel() const { return model_; }

    // Back and fore colour of the model row `row`.
    std::pair<QColor, QColor> rowColours(int row) const;

protected:
    void creation() override;

private:
    ResultSetModel *model_ = nullptr;
};

}  // namespace tav
