#pragma once
// The columns a grid shows over a result-set model: a subset of the fields in
// any order, each with its caption, width and display mask, and an optional
// read-only mode. Rows are the result-set model's rows one to one.

#include "platform/rows/result_set_model.h"

#include <QAbstractProxyModel>
#include <QIcon>
#include <QString>
#include <vector>

namespace tav {

struct grid_column {
    QString field;    // a field of the set; in 'alias.field' the part after the last point
    QString caption;  // '' shows the field name
    int width = 0;    // pixels; 0 keeps the view's default
    QString mask;     // TRANSFORM picture of the cell text; '' shows the value as it is
    bool enterable = true;  // false: its cells refuse the focus
};

class grid_column_model : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit grid_column_model(ResultSetModel *source, QObject *parent = nullptr);

    ResultSetModel *resultSetModel() const { return source_; }
    // Every field of the set with its name as caption.
    static std::vector<grid_column> allFields(const ResultSet &set);
    // A column whose field the set lacks shows empty cells.
    void setColumns(std::vector<grid_column> columns);
    const std::vector<grid_column> &columns() const { return columns_; }
    int fieldColumn(int column) const;  // the set's field index, -1 when none
    void setCaption(int column, const QString &caption);

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }
    // A picture in the column's header (sort and freeze markers); a null icon removes it.
    void setHeaderIcon(int column, const QIcon &icon);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    ResultSetModel *source_;
    std::vector<grid_column> columns_;
    std::vector<int> fieldOf_;  // per column: the set's field index or -1
    std::vector<QIcon> icons_;
    bool readOnly_ = false;
};

}  // namespace tav
