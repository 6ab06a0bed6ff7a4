/*
 * Tests the column order dialog of the grid from the outside: the grid's popup opens it, a caption
 * is moved with keys, a button closes it, and the grid's display positions show what was applied.
 * The dialog is modal, so the code that answers it is handed to whenModalShown() before the popup
 * item is chosen.
 */
#include "kgrid_fixture.h"

#include "entry/sorrend.h"
#include "foundation/base_controls.h"

#include <QListWidget>

namespace tav {
namespace {

using namespace testing;
using Sorrend = FormTest;

// Moves the item in row `from` of the dialog's list to row `to` as a user
// does without a drag: a click on it, then the mover keys. (The offscreen
// platform carries out no drag and drop.)
void moveItem(sorrend *dialog, int from, int to)
{
    // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the list itself.
    QListWidget *list = dialog->lstSelected;
    clickAt(list->viewport(), list->visualItemRect(list->item(from)).center());
    // One key press moves the item by one row: from 2 to 0 takes two Ctrl+Up, and equal rows take
    // none.
    for (int row = from; row != to; row += to < from ? -1 : 1)
        pressKey(dialog, to < from ? Qt::Key_Up : Qt::Key_Down, Qt::ControlModifier);
}

QStringList captions(QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

TEST_F(Sorrend, MovedCaptionsGiveTheColumnsTheirNewPositions)
{
    struct Case {
        const char *what;
        bool confirm;
        // Moving the third caption to the top puts column 3 at position 1 and pushes columns 1 and
        // 2 to 2 and 3, hence {2, 3, 1, 4, 5}.
        std::vector<int> positions;  // of columns 1..5 afterwards
    };
    const Case cases[] = {
        {"Rendben", true, {2, 3, 1, 4, 5}},
        {"Mégse", false, {1, 2, 3, 4, 5}},
    };
    for (const Case &c : cases) {
        // Each case gets a new host, so the second does not start from the order the first one
        // left.
        std::unique_ptr<list_host> host(a_form::create(new list_host));
        host->setUp();
        ASSERT_TRUE(showAndActivate(host.get()));
        QStringList shown;
        test::whenModalShown([&](QWidget *w) {
            auto *dialog = qobject_cast<sorrend *>(w);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Mező sorrend"));
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            moveItem(dialog, 2, 0);
            shown = captions(dialog->lstSelected);
            QPushButton *button = c.confirm ? static_cast<QPushButton *>(dialog->okButton) : dialog->cancelButton;
            clickAt(button, button->rect().center());
        });
        choosePopupItem(host->grid, 1, 3);
        // The list shows the moved order in both cases. Only the button decides whether the grid
        // takes it over.
        EXPECT_EQ(shown, qsl({"Város", "Azonosító", "Partner neve", "Kód", "EXTRA"})) << c.what;
        for (int ncol = 1; ncol <= 5; ++ncol)
            EXPECT_EQ(host->grid->displayPosition(ncol), c.positions[std::size_t(ncol - 1)]) << c.what << " " << ncol;
        EXPECT_FALSE(host->dataScope().used(QStringLiteral("cc"))) << c.what;
    }
}

// With equal captions the text cannot tell which column was moved, so the dialog must keep track
// of the column behind each item.
TEST_F(Sorrend, EqualCaptionsKeepTheirOwnColumns)
{
    std::unique_ptr<list_host> host(a_form::create(new list_host));
    // Two columns headed "Név".
    host->struk->goTop();
    // The headings are changed in the structure rows before setUp(), so that they are in place
    // when the host is set up.
    host->struk->replace(QStringLiteral("lekfej"), chr("Név"));
    host->struk->skip(1);
    host->struk->replace(QStringLiteral("lekfej"), chr("Név"));
    host->setUp();
    ASSERT_TRUE(showAndActivate(host.get()));
    test::whenModalShown([&](QWidget *w) {
        auto *dialog = qobject_cast<sorrend *>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        moveItem(dialog, 1, 0);  // the second "Név" to the top
        clickAt(dialog->okButton, dialog->okButton->rect().center());
    });
    choosePopupItem(host->grid, 3, 3);
    // The columns have changed places. A lookup by caption could not have told them apart.
    EXPECT_EQ(host->grid->displayPosition(1), 2);
    EXPECT_EQ(host->grid->displayPosition(2), 1);
}

}  // namespace
}  // namespace tav
