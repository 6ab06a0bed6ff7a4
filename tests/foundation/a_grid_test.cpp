#include "../platform/result_set_fixture.h"
#include "form_fixture.h"
#include "foundation/a_form.h"
#include "foundation/a_grid.h"
#include "platform/rows/result_set_model.h"

#include <QHeaderView>
#include <QImage>

namespace tav {
namespace {

using AGrid = testing::FormTest;

class grid_form : public a_form {
public:
    grid_form()
    {
        resize(300, 200);
        grid = new a_grid(this);
        grid->setGeometry(10, 10, 280, 180);
        names = testing::namesSet({"Csaba", "Anna", "Béla", "Dóra"});
        names->index(IndexTagDefinition::on(QStringLiteral("name"), fieldKey(QStringLiteral("name"))));
        grid->setResultSet(names);
    }
    a_grid *grid;
    std::shared_ptr<ResultSet> names;
};

TEST_F(AGrid, TheRowOfTheFormsRecKerIsDrawnInTheActiveColours)
{
    std::unique_ptr<grid_form> form(a_form::create(new grid_form));
    colour_scheme scheme = form->colours();
    scheme.color_aktiv_b = QColor(0, 128, 0);
    form->setColours(scheme);
    const colour_scheme &c = form->colours();
    ResultSetModel *model = form->grid->resultSetModel();
    ASSERT_EQ(model->rowCount(), 4);

    // rec_ker 0: every row read-only.
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(form->grid->rowColours(row).first, c.color_read_b) << row;

    // Record 3 (Béla) is the second row in name order, not the third.
    form->set_rec_ker(3);
    const int row = model->rowOfRecno(3);
    EXPECT_EQ(row, 1);
    for (int r = 0; r < 4; ++r) {
        const auto [back, fore] = form->grid->rowColours(r);
        EXPECT_EQ(back, r == row ? c.color_aktiv_b : c.color_read_b) << r;
        EXPECT_EQ(fore, r == row ? c.color_aktiv_f : c.color_read_f) << r;
    }

    // And so it is painted.
    form->show();
    const QRect cell = form->grid->visualRect(model->index(row, 1));
    const QImage image = form->grid->viewport()->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(cell.right() - 3, cell.center().y())), c.color_aktiv_b);
    const QRect other = form->grid->visualRect(model->index(0, 1));
    EXPECT_EQ(QColor(image.pixel(other.right() - 3, other.center().y())), c.color_read_b);
    EXPECT_FALSE(form->grid->verticalHeader()->isVisible());
    EXPECT_EQ(form->grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

}  // namespace
}  // namespace tav
