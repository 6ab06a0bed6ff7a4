/*
 * Places a grid between two text boxes on a host form, drives it with clicks and key presses, and
 * checks which cell, row and widget end up current. When the user changes the row, the grid calls
 * the host's grid1_afterrowcolchange, which notes the column in hookCalls. The host is a template,
 * so a_grids and a_grids1 run on the same seven-field rows. Columns count from 1 in the cases and
 * in the hook, but from 0 in the Qt model, hence the + 1 and - 1 throughout.
 */
#include "../foundation/form_fixture.h"
#include "../foundation/user_input.h"
#include "../platform/result_set_fixture.h"
#include "entry/a_grids.h"
#include "foundation/a_form.h"
#include "foundation/base_controls.h"

#include <QHeaderView>

namespace tav {
namespace {

using namespace testing;
using AGrids = FormTest;

// A host form that notes each call of its row-change hook, with a text box
// on either side of the grid in the tab order.
template <class Grid>
class grids_host : public a_form {
public:
    // The order of creation matters: Qt's tab order follows it, which puts the grid between the
    // two boxes. The rows have seven fields, one more than a_grids1 shows.
    grids_host()
    {
        resize(700, 300);
        before = new a_textbox(this);
        before->setGeometry(10, 10, 100, 24);
        grid = new Grid(this);
        grid->setGeometry(10, 40, 680, 200);
        after = new a_textbox(this);
        after->setGeometry(10, 250, 100, 24);
        rows = ResultSet::create(QStringLiteral("sorok"),
                                 {field("kod", Type::Character, 4), field("nev", Type::Character, 20),
                                  field("menny", Type::Numeric, 6), field("ar", Type::Numeric, 8),
                                  field("afa", Type::Character, 3), field("megj", Type::Character, 10),
                                  field("extra", Type::Character, 3)});
        for (const char *name : {"Alma", "Körte", "Szilva"})
            rows->append({chr("K"), chr(name), Value::number(1), Value::number(100), chr("27"), chr(""), chr("x")});
        // Puts the pointer back on the first row before the grid takes the rows over, so the grid
        // starts there and not where appending left it.
        rows->goTop();
        grid->setResultSet(rows);
    }
    std::vector<int> hookCalls;
    a_textbox *before;
    Grid *grid;
    a_textbox *after;
    std::shared_ptr<ResultSet> rows;

protected:
    void grid1_afterrowcolchange(int colm) override { hookCalls.push_back(colm); }
};

// Uses EXPECT because ASSERT returns without a value and cannot stand in a function that returns
// one. The caller owns the host, and the boxes and the grid go with it as its children.
template <class Grid>
std::unique_ptr<grids_host<Grid>> shownHost()
{
    std::unique_ptr<grids_host<Grid>> host(a_form::create(new grids_host<Grid>));
    EXPECT_TRUE(showAndActivate(host.get()));
    return host;
}

// Row counts from 0, ncol from 1. The point is in the viewport's coordinates, so clicks must be
// sent to grid->viewport() and not to the grid.
QPoint cell(QTableView *grid, int row, int ncol)
{
    return grid->visualRect(grid->model()->index(row, ncol - 1)).center();
}

TEST_F(AGrids, SetUpGivesCaptionsAndWidthsPerColumn)
{
    auto host = shownHost<a_grids>();
    a_grids *grid = host->grid;
    // Read before g_setup, to show that column 1 is left alone and that column 3, set up without a
    // width, keeps the one it had.
    const int widthOfFirst = grid->columnWidth(0);
    const int widthOfThird = grid->columnWidth(2);
    grid->g_setup(2, QStringLiteral("Megnevezés"), 150);
    grid->g_setup(3, QStringLiteral("Mennyiség"));
    grid->g_setup(9, QStringLiteral("nincs ilyen"), 10);  // beyond the columns: nothing
    grid->g_setup(0, QStringLiteral("nincs ilyen"), 10);

    struct Case {
        int ncol;
        const char *caption;
        int width;
    };
    const Case cases[] = {{1, "kod", widthOfFirst}, {2, "Megnevezés", 150}, {3, "Mennyiség", widthOfThird}};
    for (const Case &c : cases) {
        EXPECT_EQ(grid->horizontalHeader()->model()->headerData(c.ncol - 1, Qt::Horizontal).toString(),
                  QString::fromUtf8(c.caption)) << c.ncol;
        EXPECT_EQ(grid->columnWidth(c.ncol - 1), c.width) << c.ncol;
    }
    EXPECT_EQ(grid->horizontalHeader()->count(), 7) << "every field shown";
}

TEST_F(AGrids, ARowChangeByTheUserReachesTheHostsHookWithTheColumn)
{
    auto host = shownHost<a_grids>();
    a_grids *grid = host->grid;
    clickAt(grid->viewport(), cell(grid, 1, 3));
    clickAt(grid->viewport(), cell(grid, 1, 5));  // the same row: no row change
    clickAt(grid->viewport(), cell(grid, 2, 2));
    pressKey(host.get(), Qt::Key_Up);
    // The first click moves to row index 1 in column 3, the second stays in that row and adds
    // nothing, the third enters row index 2 in column 2, and Up goes back a row in that same
    // column.
    EXPECT_EQ(host->hookCalls, (std::vector<int>{3, 2, 2}));
    // Record numbers start at 1, so row index 1 is record 2: the user's moves carry the pointer of
    // the rows along.
    EXPECT_EQ(host->rows->recno(), 2);

    // Following the list's pointer from outside is no user's move.
    host->rows->go(1);
    grid->showCurrentRecord();
    EXPECT_EQ(host->hookCalls.size(), 3u);
}

TEST_F(AGrids, TheGridIsOutsideTheTabOrderButTakesAClick)
{
    auto host = shownHost<a_grids>();
    host->before->setFocus();
    pressKey(host.get(), Qt::Key_Tab);
    // One Tab from the first box lands on the second, so the grid was passed over.
    EXPECT_EQ(QApplication::focusWidget(), host->after);
    clickAt(host->grid->viewport(), cell(host->grid, 0, 1));
    EXPECT_EQ(QApplication::focusWidget(), host->grid);
}

TEST_F(AGrids, SixColumnsOfWhichOnlyTheThirdAndFourthTakeTheFocus)
{
    auto host = shownHost<a_grids1>();
    a_grids1 *grid = host->grid;
    ASSERT_EQ(grid->horizontalHeader()->count(), 6) << "the seventh field is not shown";
    EXPECT_EQ(grid->currentIndex().column() + 1, 3) << "the first cell that takes the focus";

    // Clicks on row 2: a refusing cell leaves the current cell where it was.
    struct Click {
        int ncol;
        int currentAfter;
    };
    // The clicks build on each other. From column 3, columns 1 and 2 refuse and leave it at 3;
    // column 4 accepts, 5 and 6 leave it at 4, and 3 takes it back.
    const Click clicks[] = {{1, 3}, {2, 3}, {4, 4}, {5, 4}, {6, 4}, {3, 3}};
    clickAt(grid->viewport(), cell(grid, 1, 3));
    for (const Click &c : clicks) {
        clickAt(grid->viewport(), cell(grid, 1, c.ncol));
        EXPECT_EQ(grid->currentIndex().column() + 1, c.currentAfter) << "click on column " << c.ncol;
    }

    // The arrow keys pass only between the two.
    struct Key {
        Qt::Key key;
        int currentAfter;
    };
    // Starts in column 3, where the clicks ended. Left stays because column 2 refuses, Right goes
    // to 4, a second Right has nowhere to go, and Left returns to 3.
    const Key presses[] = {{Qt::Key_Left, 3}, {Qt::Key_Right, 4}, {Qt::Key_Right, 4}, {Qt::Key_Left, 3}};
    for (const Key &k : presses) {
        pressKey(host.get(), k.key);
        EXPECT_EQ(grid->currentIndex().column() + 1, k.currentAfter) << k.key;
    }
    // Neither the refused clicks nor the arrow keys may move the current cell to another row.
    EXPECT_EQ(grid->currentIndex().row(), 1);
}

}  // namespace
}  // namespace tav
