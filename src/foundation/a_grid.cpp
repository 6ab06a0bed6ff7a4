#include "foundation/a_grid.h"

#include "foundation/a_form.h"
#include "platform/rows/result_set_model.h"

#include <QHeaderView>
#include <QStyledItemDelegate>

namespace tav {

namespace {

class row_colour_delegate : public QStyledItemDelegate {
public:
    explicit row_colour_delegate(a_grid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto [back, fore] = grid_->rowColours(index.row());
        option->backgroundBrush = back;
        option->palette.setColor(QPalette::Text, fore);
        option->palette.setColor(QPalette::HighlightedText, fore);
        option->palette.setColor(QPalette::Highlight, back);
    }

private:
    a_grid *grid_;
};

}  // namespace

a_grid::a_grid(QWidget *parent) : a_control(parent)
{
    verticalHeader()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setItemDelegate(new row_colour_delegate(this));
}

void a_grid::setResultSet(std::shared_ptr<ResultSet> set)
{
    auto *model = new ResultSetModel(std::move(set), this);
    setModel(model);
    delete model_;
    model_ = model;
}

std::pair<QColor, QColor> a_grid::rowColours(int row) const
{
    const colour_scheme &c = colours();
    const control_host *h = host();
    const int highlighted = h ? h->rec_ker() : 0;
    if (model_ && highlighted != 0 && model_->recnoAt(row) == highlighted)
        return {c.color_aktiv_b, c.color_aktiv_f};
    return {c.color_read_b, c.color_read_f};
}

void a_grid::creation()
{
    setFont(colours().font());
    if (auto *form = dynamic_cast<a_form *>(host()))
        connect(form, &a_form::rec_kerChanged, viewport(), qOverload<>(&QWidget::update));
}

}  // namespace tav
