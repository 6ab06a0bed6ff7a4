#include "../platform/result_set_fixture.h"
#include "form_fixture.h"
#include "user_input.h"
#include "foundation/a_form.h"
#include "foundation/a_grid.h"
#include "platform/rows/result_set_model.h"

#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>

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
    const QRect cell = form->grid->visualRect(form->grid->model()->index(row, 1));
    const QImage image = form->grid->viewport()->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(cell.right() - 3, cell.center().y())), c.color_aktiv_b);
    const QRect other = form->grid->visualRect(form->grid->model()->index(0, 1));
    EXPECT_EQ(QColor(image.pixel(other.right() - 3, other.center().y())), c.color_read_b);
    EXPECT_FALSE(form->grid->verticalHeader()->isVisible());
    EXPECT_EQ(form->grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}


// The centre of the cell at model row `row`, column `column`, in the viewport.
QPoint cellCentre(const a_grid *grid, int row, int column)
{
    return grid->visualRect(grid->model()->index(row, column)).center();
}

TEST_F(AGrid, ShowsTheChosenColumnsWithCaptionsWidthsAndMasks)
{
    std::unique_ptr<grid_form> form(a_form::create(new grid_form));
    a_grid *grid = form->grid;
    EXPECT_EQ(grid->model()->columnCount(), 2) << "every field by default";
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("name"));

    // The name first, then the id through a mask; a field the set lacks stays empty.
    grid->setColumns({{QStringLiteral("names.name"), QStringLiteral("Név"), 140, {}},
                      {QStringLiteral("id"), QStringLiteral("Kód"), 60, QStringLiteral("@Z 999")},
                      {QStringLiteral("nincs"), QStringLiteral("Más"), 0, {}}});
    QAbstractItemModel *m = grid->model();
    ASSERT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Név"));
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Kód"));
    EXPECT_EQ(grid->columnWidth(0), 140);
    EXPECT_EQ(grid->columnWidth(1), 60);
    // Rows in the set's order (name): Anna(2), Béla(3), Csaba(1), Dóra(4).
    EXPECT_EQ(m->index(0, 0).data().toString().trimmed(), QStringLiteral("Anna"));
    EXPECT_EQ(m->index(0, 1).data().toString(), QStringLiteral("  2"));
    EXPECT_FALSE(m->index(0, 2).data().isValid());
}

TEST_F(AGrid, CurrentRowAndRecordPointerFollowEachOther)
{
    std::unique_ptr<grid_form> form(a_form::create(new grid_form));
    a_grid *grid = form->grid;
    ASSERT_TRUE(testing::showAndActivate(form.get()));
    QSignalSpy changed(grid, &a_grid::rowChanged);

    // A click on Béla's row (the second in name order) moves the pointer to record 3.
    testing::clickAt(grid->viewport(), cellCentre(grid, 1, 1));
    EXPECT_EQ(form->names->recno(), 3);
    EXPECT_EQ(grid->currentRecno(), 3);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 3);

    // Keys move it as well.
    testing::pressKey(form.get(), Qt::Key_Down);
    EXPECT_EQ(form->names->recno(), 1) << "Csaba follows Béla";
    EXPECT_EQ(changed.count(), 2);

    // The pointer moved by the program: the grid follows without moving it
    // again and without a signal (the program knows).
    form->names->go(4);
    grid->showCurrentRecord();
    EXPECT_EQ(grid->currentIndex().row(), 3);
    EXPECT_EQ(form->names->recno(), 4);
    EXPECT_EQ(changed.count(), 2);

    // After a new order the same record stays current on its new row.
    form->names->setOrder(0);
    grid->refresh();
    EXPECT_EQ(grid->currentIndex().row(), 3);
    form->names->go(1);
    grid->refresh();
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(grid->model()->index(0, 1).data().toString().trimmed(), QStringLiteral("Csaba"));

    // A filter that hides the current record leaves no current row.
    form->names->setFilter(predicate([](const RowView &r) { return r.value(0).toInt() != 1; }));
    grid->refresh();
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(form->names->recno(), 1) << "the pointer stays where the filter found it";
}

TEST_F(AGrid, ReadOnlyCellsRefuseEditing)
{
    std::unique_ptr<grid_form> form(a_form::create(new grid_form));
    a_grid *grid = form->grid;
    ASSERT_TRUE(testing::showAndActivate(form.get()));
    struct Case {
        bool readOnly;
        const char *name;  // Anna's name after a double click and typing
    };
    for (const Case c : {Case{true, "Anna"}, Case{false, "Xnna"}}) {
        grid->setReadOnly(c.readOnly);
        EXPECT_EQ(grid->isReadOnly(), c.readOnly);
        EXPECT_EQ(bool(grid->model()->flags(grid->model()->index(0, 1)) & Qt::ItemIsEditable), !c.readOnly);
        testing::doubleClickAt(grid->viewport(), cellCentre(grid, 0, 1));
        testing::pressKey(form.get(), Qt::Key_Home);
        testing::pressKey(form.get(), Qt::Key_Delete);
        testing::typeText(form.get(), QStringLiteral("X"));
        testing::pressKey(form.get(), Qt::Key_Return);
        form->names->go(2);
        EXPECT_EQ(form->names->value(QStringLiteral("name"))->text().trimmed(), QString::fromUtf8(c.name))
            << c.readOnly;
    }
}

}  // namespace
}  // namespace tav
