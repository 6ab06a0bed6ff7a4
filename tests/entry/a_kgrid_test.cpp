/*
 * Exercises the list grid on a host form over a handful of partners: columns built from a
 * dictionary, sorting and freezing through the header, row moves, key routing and layouts stored
 * per user. The tests act by mouse, popup and keyboard, then compare the grid's markers with the
 * state of the host's list set. Two numberings run side by side: the grid's header calls count
 * columns from 1, while the Qt calls for widths, cells and model indexes count from 0. A stored
 * layout is read while the host is set up, so the user id and form name must be set before that.
 */
#include "kgrid_fixture.h"

#include "../platform/locking_process.h"
#include "entry/a_kgrid_layout.h"
#include "platform/rows/result_set_model.h"
#include "platform/table/local_table.h"
#include "platform/table/table_lock.h"

#include <QDir>
#include <QImage>
#include <QScrollBar>

namespace tav {
namespace {

using namespace testing;
using AKgrid = FormTest;

std::unique_ptr<list_host> shownHost(const std::vector<partner_row> &rows = somePartners())
{
    // Ownership goes to the caller. setUp() runs between creation and showing, so the grid has its
    // columns before the window appears.
    std::unique_ptr<list_host> host(a_form::create(new list_host(rows)));
    host->setUp();
    EXPECT_TRUE(showAndActivate(host.get()));
    return host;
}

TEST_F(AKgrid, BuildsColumnsFromTheDictionary)
{
    std::unique_ptr<list_host> host(a_form::create(new list_host));
    host->setUp();
    struct Column {
        const char *caption;
        int width;
        const char *binding;
        const char *firstCell;  // row 1 (Szabó) as shown
    };
    // One row per way a column can get its caption, width and binding. The cells are read from the
    // first record, so the mask shows up as "PÉCS" in capitals.
    const Column expected[] = {
        {"Azonosító", 90, "partner.id", "1"},           // lekfej; 10 x the caption
        {"Partner neve", 300, "partner.NEV", "Szabó"},  // field_len wins; the name kept as the dictionary spells it
        {"Város", 50, "partner.varos", "PÉCS"},         // fejlec when lekfej is empty; the mask
        {"Kód", 40, "other.kod", "SZ"},                 // a qualified binding is kept
        {"EXTRA", 50, "EXTRA", "x"},                    // no dictionary row
    };
    const auto &columns = host->grid->columnModel()->columns();
    // Fatal on a mismatch, because the loop below indexes expected[] by the grid's own column
    // count.
    ASSERT_EQ(columns.size(), std::size(expected));
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const Column &e = expected[c];
        EXPECT_EQ(columns[c].caption, QString::fromUtf8(e.caption)) << c;
        EXPECT_EQ(host->grid->columnWidth(int(c)), e.width) << c;
        EXPECT_EQ(columns[c].field, QString::fromUtf8(e.binding)) << c;
        EXPECT_EQ(host->grid->model()->index(0, int(c)).data().toString().trimmed(), QString::fromUtf8(e.firstCell)) << c;
    }
    // Sized to its columns, at the left edge.
    EXPECT_EQ(host->grid->x(), 8);
    // 34 pixels on top of the column widths gives 564 here. On a screen narrower than 594 the
    // limit of screen width less 30 applies instead.
    EXPECT_EQ(host->grid->width(), std::min(34 + 90 + 300 + 50 + 40 + 50, host->screen()->geometry().width() - 30));
    EXPECT_EQ(host->grid->struk_filen, QStringLiteral("struk"));
}

TEST_F(AKgrid, HeaderClicksSortUpDownUpWithTheTagMadeOnce)
{
    auto host = shownHost();
    a_kgrid *grid = host->grid;
    // Hungarian order treats "cs" as a letter after "c", so "Cukor" precedes "Csonka". A plain
    // character comparison would put them the other way round.
    const QStringList ascending = qsl({"Cukor", "Csonka", "Gulyás", "Gyuris", "Nagy", "Szabó"});  // c before cs
    QStringList descending(ascending.rbegin(), ascending.rend());

    struct Step {
        a_kgrid::marker marker;
        QStringList names;
    };
    const Step steps[] = {{a_kgrid::marker::up, ascending}, {a_kgrid::marker::down, descending},
                          {a_kgrid::marker::up, ascending}};
    // Three clicks on one header must alternate up, down, up. The decoration is asked for section
    // 1, which is the same column as number 2 in the grid's calls.
    for (const Step &s : steps) {
        clickHeader(grid, 2);
        EXPECT_EQ(grid->headerMarker(2), s.marker);
        EXPECT_EQ(shownNames(grid), s.names);
        EXPECT_FALSE(grid->model()->headerData(1, Qt::Horizontal, Qt::DecorationRole).isNull());
    }
    // The first click builds the tag and reports it with one notice. The two later clicks reuse
    // it, so both counts remain 1 after three sorts.
    EXPECT_EQ(host->list->tagCount(), 1);
    EXPECT_EQ(ui_.calls(ScriptedUiHost::Kind::Notice).size(), 1);
    EXPECT_EQ(ui_.calls(ScriptedUiHost::Kind::Notice).front().text, QStringLiteral("Index ... NEV"));
    EXPECT_EQ(grid->last_index, QStringLiteral("NEV"));

    // Freeze up to the town, then sort by it: the name loses its sort marker, the pin stays.
    choosePopupItem(grid, 1, 1);
    ASSERT_EQ(grid->headerMarker(1), a_kgrid::marker::pin_in);
    clickHeader(grid, 3);
    EXPECT_EQ(grid->headerMarker(3), a_kgrid::marker::up);
    EXPECT_EQ(grid->headerMarker(2), a_kgrid::marker::none);
    EXPECT_EQ(grid->headerMarker(1), a_kgrid::marker::pin_in);
    // Sorting by the town adds a second tag and keeps the one for the name.
    EXPECT_EQ(host->list->tagCount(), 2);
}

TEST_F(AKgrid, FreezingAtAPositionAndAgainReleases)
{
    auto host = shownHost();
    a_kgrid *grid = host->grid;
    // Column 5 shown third: freezing it freezes the first three display positions.
    grid->setColumnWidth(1, 120);
    // Entry n is the display position of column n: column 3 moves to fourth place, column 4 to
    // fifth and column 5 to third. The first three places then hold columns 1, 2 and 5.
    grid->setDisplayPositions({1, 2, 4, 5, 3});
    choosePopupItem(grid, 5, 1);
    EXPECT_EQ(grid->frozenColumns(), 3);
    EXPECT_EQ(grid->headerMarker(5), a_kgrid::marker::pin_in);
    QTableView *frozen = grid->frozenView();
    ASSERT_TRUE(frozen->isVisible());
    // The frozen part is a view of its own, exactly as wide as the three columns it shows. Columns
    // 3 and 4 are hidden in it, as the loop below confirms.
    EXPECT_EQ(frozen->width(), grid->columnWidth(0) + grid->columnWidth(1) + grid->columnWidth(4));
    for (int ncol = 1; ncol <= 5; ++ncol)
        EXPECT_EQ(frozen->isColumnHidden(ncol - 1), ncol == 3 || ncol == 4) << ncol;

    // Scrolled sideways to the end, the frozen columns stay in front at the left edge.
    grid->resize(340, grid->height());
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    // Without a real scroll offset the position checks that follow would also hold for a grid that
    // never moved, so the test stops here if there is none.
    ASSERT_GT(grid->horizontalScrollBar()->value(), 0);
    EXPECT_TRUE(frozen->isVisible());
    EXPECT_EQ(frozen->x(), grid->frameWidth());
    EXPECT_EQ(frozen->columnViewportPosition(0), 0);
    // Column 5 follows directly after the first two in the frozen view, because it was moved to
    // third place.
    EXPECT_EQ(frozen->columnViewportPosition(4), grid->columnWidth(0) + grid->columnWidth(1));
    // A click on a frozen cell still marks its row.
    clickAt(frozen->viewport(), cellPoint(frozen, 3, 1));
    // Row index 3 in the view is record 4 in the set. The click goes to the frozen view, so this
    // also shows that it passes the row on to the host.
    EXPECT_EQ(host->list->recno(), 4);
    EXPECT_EQ(host->rec_ker(), 4);

    // Again on the same column: released, with the pin-out marker.
    choosePopupItem(grid, 5, 1);
    // A release leaves its own marker, pin_out, rather than returning to none. That keeps it apart
    // from a column that was never frozen.
    EXPECT_EQ(grid->frozenColumns(), 0);
    EXPECT_EQ(grid->headerMarker(5), a_kgrid::marker::pin_out);
    EXPECT_FALSE(frozen->isVisible());

    // "Szűr" and "Átnevez" change nothing; a popup left with Esc neither.
    for (int item : {4, 5, 0}) {
        choosePopupItem(grid, 2, item);
        EXPECT_EQ(grid->frozenColumns(), 0) << item;
        EXPECT_EQ(grid->headerMarker(2), a_kgrid::marker::none) << item;
        EXPECT_EQ(host->list->tagCount(), 0) << item;
    }
    // The popup's table gr_menu must not stay open in the host's scope, neither after a choice nor
    // after Esc.
    EXPECT_FALSE(host->dataScope().used(QStringLiteral("gr_menu")));
}

TEST_F(AKgrid, RowMovesReachTheListAndTheHostAndCellsStayReadOnly)
{
    auto host = shownHost();
    a_kgrid *grid = host->grid;
    // Cell positions count from 0, so this is the third row and record 3. The Down key afterwards
    // moves to record 4.
    clickAt(grid->viewport(), cellPoint(grid, 2, 2));
    EXPECT_EQ(host->list->recno(), 3);
    EXPECT_EQ(host->rec_ker(), 3);
    EXPECT_EQ(grid->rowColours(2).first, host->colours().color_aktiv_b);
    pressKey(host.get(), Qt::Key_Down);
    EXPECT_EQ(host->rec_ker(), 4);

    // Double click, a letter and Return are what would start, fill and finish an edit if the cells
    // allowed one.
    doubleClickAt(grid->viewport(), cellPoint(grid, 0, 2));
    typeText(host.get(), QStringLiteral("Q"));
    pressKey(host.get(), Qt::Key_Return);
    // The keys may have moved the current row, so the test returns to record 1 before reading the
    // name it tried to change.
    host->list->go(1);
    EXPECT_EQ(host->list->value(QStringLiteral("nev"))->text().trimmed(), QStringLiteral("Szabó"));
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 1)) & Qt::ItemIsEditable);
}

TEST_F(AKgrid, KeysOfAPlainHostRunItsHotKeys)
{
    auto host = shownHost();
    a_kgrid *grid = host->grid;
    // The host's hot-key rows: K runs "kereses", F9 nothing bound.
    auto hot = host->dataScope().create(
        QStringLiteral("hot_menu"), {field("mehotkey", Type::Numeric, 4), field("mehotkey2", Type::Character, 1),
                                     field("mehotkey3", Type::Character, 1), field("meprogram", Type::Character, 20)});
    // The row binds "K" to the operation published below. A typed lower-case "k" must find it,
    // while "x" matches no row and leaves the count alone.
    hot->append({Value::number(0), chr("K"), chr(""), chr("kereses")});
    int searched = 0;
    host->publish(QStringLiteral("kereses"), [&] { ++searched; });
    clickAt(grid->viewport(), cellPoint(grid, 0, 2));
    typeText(host.get(), QStringLiteral("k"));
    EXPECT_EQ(searched, 1) << "a bound letter runs its operation";
    typeText(host.get(), QStringLiteral("x"));
    EXPECT_EQ(searched, 1);

    // A dispatcher of the host's own (its vezer) takes them instead.
    QList<int> dispatched;
    // Once set, the dispatcher sees keys before the hot-key rows do. The lambda captures the list
    // by reference, so it must not be called after this test ends.
    grid->setKeyDispatcher([&](int code, int) {
        dispatched.append(code);
        return code == 'K';
    });
    clickAt(grid->viewport(), cellPoint(grid, 0, 2));
    pressKey(host.get(), Qt::Key_F9);
    typeText(host.get(), QStringLiteral("k"));
    pressKey(host.get(), Qt::Key_Down);
    // F9 arrives as -8 and the letter just as typed. The comparison with 'K' is therefore false
    // for 'k'. Down is missing from the list because the grid keeps it for itself.
    EXPECT_EQ(dispatched, (QList<int>{-8, 'k'}));
    EXPECT_EQ(host->list->recno(), 2) << "Down is the grid's own";

    // Esc makes the form delete itself, so the unique_ptr gives up ownership first; otherwise the
    // form would be deleted twice. The QPointer shows when it has gone, which may take some turns
    // of the event loop.
    QPointer<list_host> alive(host.release());
    pressKey(alive, Qt::Key_Escape);
    EXPECT_TRUE(test::processEventsUntil([&] { return alive.isNull(); }));
}

// ---- stored layouts -----------------------------------------------------------

QStringList layoutRows(const char *file)
{
    // Returns the first column of each live row. A table that cannot be opened gives an empty list
    // too, so callers compare with a count above zero where they need proof that it was read.
    QStringList rows;
    const TableOpenResult t = LocalTable::open(QDir::current().filePath(QString::fromLatin1(file)));
    if (!t.ok())
        return rows;
    ResultSet set(QStringLiteral("t"), t.store);
    // Record numbers run from 1, the store's rows from 0, hence the subtraction. Rows marked as
    // deleted still count in recCount() and have to be skipped.
    for (int recno = 1; recno <= set.recCount(); ++recno)
        if (!t.store->isDeleted(recno - 1))
            rows.append(t.store->row(recno - 1).first().toDisplayString());
    return rows;
}

TEST_F(AKgrid, LayoutComesBackPerUserFormAndTable)
{
    // Set before the host exists, as the user id is part of the key under which the layout is
    // saved and looked up.
    publicVariables().useridm = 7;
    {
        // This host is destroyed at the end of the block, so the hosts created later can take the
        // layout only from the stored tables.
        auto host = shownHost();
        a_kgrid *grid = host->grid;
        grid->setColumnWidth(1, 180);
        grid->setDisplayPositions({2, 1, 3, 4, 5});
        clickHeader(grid, 3);
        clickHeader(grid, 3);  // descending: the direction is not stored
        choosePopupItem(grid, 2, 1);  // the name is shown first: one frozen column
        ASSERT_EQ(grid->frozenColumns(), 1);
        // Item 6 of the header popup saves the layout. The second save has to replace the first,
        // leaving one row for the grid and five for its columns.
        choosePopupItem(grid, 4, 6);
        choosePopupItem(grid, 4, 6);  // twice: still one set of rows
        EXPECT_EQ(ui_.calls(ScriptedUiHost::Kind::Notice).back().text, QStringLiteral("Mentés OK"));
    }
    EXPECT_EQ(layoutRows("ugridf.stp").size(), 1);
    EXPECT_EQ(layoutRows("ugridsor.stp").size(), 5);

    struct Case {
        const char *what;
        int user;
        const char *formName;
        bool restored;
    };
    // User and form name both have to match, the form name without regard to case. A miss leaves
    // the dictionary's width of 300 and the usual column order.
    const Case cases[] = {
        {"same user", 7, "partnerek", true},
        {"form name in another case", 7, "PartnereK", true},
        {"another user", 8, "partnerek", false},
        {"another form", 7, "vevok", false},
    };
    for (const Case &c : cases) {
        publicVariables().useridm = c.user;
        std::unique_ptr<list_host> host(a_form::create(new list_host));
        // The name must be in place before setUp(), which looks for the stored layout.
        host->setObjectName(QString::fromLatin1(c.formName));
        host->setUp();
        a_kgrid *grid = host->grid;
        EXPECT_EQ(grid->columnWidth(1), c.restored ? 180 : 300) << c.what;
        EXPECT_EQ(grid->displayPosition(2), c.restored ? 1 : 2) << c.what;
        EXPECT_EQ(grid->frozenColumns(), c.restored ? 1 : 0) << c.what;
        // The list was sorted downwards when saved but comes back with the up marker, since only
        // the order's name is stored.
        EXPECT_EQ(grid->headerMarker(3), c.restored ? a_kgrid::marker::up : a_kgrid::marker::none) << c.what;
        EXPECT_EQ(host->list->orderDescending(), false) << c.what;
        if (c.restored) {
            EXPECT_EQ(host->list->orderName(), QStringLiteral("varos")) << c.what;
            EXPECT_EQ(grid->headerMarker(2), a_kgrid::marker::pin_in) << c.what;
        }
        // Saving under the other case finds the same row.
        if (QString::fromLatin1(c.formName) == u"PartnereK") {
            // With a logical true the layout is saved. The call without an argument at the end of
            // the loop stores nothing, which the count of five column rows after the loop
            // confirms.
            grid->grid_save(Value::logical(true));
            EXPECT_EQ(layoutRows("ugridf.stp").size(), 1);
        }
        grid->grid_save();  // without an argument: nothing
    }
    EXPECT_EQ(layoutRows("ugridsor.stp").size(), 5);
}

TEST_F(AKgrid, LayoutTablesHeldElsewhereStoreNothing)
{
    publicVariables().useridm = 3;
    auto host = shownHost();
    // Stores one layout directly, so both tables exist before the lock is taken. The result tests
    // false when the save went through.
    ASSERT_FALSE(saveGridLayout(QDir::currentPath(), {3, QStringLiteral("x"), QStringLiteral("y")}, {}));
    const QStringList before = layoutRows("ugridsor.stp");
    // A separate process holds the open lock on the first table, standing for another running
    // user. The second table is free, but nothing may be written to it either.
    test::LockingProcess other(QDir::current().filePath(QStringLiteral("ugridf.stp")), {{kOpenLockOffset, false}});
    ASSERT_TRUE(other.locked());
    host->grid->grid_save(Value::logical(true));
    EXPECT_EQ(ui_.messages().last(), QStringLiteral("A rács beállítása most nem menthető: a beállítás táblát más használja."));
    EXPECT_FALSE(host->grid->save_now);
    // The lock is released before the table is read again. While it is held, layoutRows() might
    // fail to open the file and report no rows.
    other.release();
    EXPECT_EQ(layoutRows("ugridf.stp").size(), 1) << "only the row stored before";
    EXPECT_EQ(layoutRows("ugridsor.stp"), before);
}

TEST_F(AKgrid, PictureWithMarkersAndFrozenColumns)
{
    auto host = shownHost();
    a_kgrid *grid = host->grid;
    grid->setColumnWidth(1, 110);
    // Builds up the markers step by step: a sort on the name, a pin that takes over its header,
    // then two clicks on the town for a downward sort.
    clickHeader(grid, 2);
    choosePopupItem(grid, 2, 1);
    clickHeader(grid, 3);
    clickHeader(grid, 3);
    clickAt(grid->viewport(), cellPoint(grid, 1, 3));
    grid->resize(300, 220);
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    const QImage picture = grid->grab().toImage();
    // The picture goes to the build directory for looking at. Its pixels are not compared; the
    // test checks only that it was saved and that the markers are right.
    const QString path = QDir(QStringLiteral(TAV_BINARY_DIR)).filePath(QStringLiteral("kgrid.png"));
    ASSERT_TRUE(picture.save(path));
    EXPECT_EQ(grid->headerMarker(2), a_kgrid::marker::pin_in);
    EXPECT_EQ(grid->headerMarker(3), a_kgrid::marker::down);
}

}  // namespace
}  // namespace tav
