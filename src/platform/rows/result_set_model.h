#pragma once
// A Qt table model over a result set: one row per visible record in the set's
// current order (its filter and deleted setting applied), one column per field.
// The model takes a snapshot of the visible records; call refresh() after
// changing the set's order, filter or rows from outside the model.

#include "platform/rows/result_set.h"

#include <QAbstractTableModel>
#include <memory>
#include <vector>

namespace tav {

class ResultSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultSetModel(std::shared_ptr<ResultSet> set, QObject *parent = nullptr);

    const std::shared_ptr<ResultSet> &resultSet() const { return set_; }
    void refresh();
    int recnoAt(int row) const;      // 0 when out of range
    int rowOfRecno(int recno) const;  // -1 when the record is not shown

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // DisplayRole: the value's display text; EditRole: the same text, what
    // setData() reads back.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Makes the cell's record current and writes through ResultSet::replace; text is read by the
    // field's type ('yyyy.mm.dd' dates, '.T.'/'.F.' logicals, '.' or ',' decimals).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    std::shared_ptr<ResultSet> set_;
    std::vector<int> recnos_;
};

}  // namespace tav
