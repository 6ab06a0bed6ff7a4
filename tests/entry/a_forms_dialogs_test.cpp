/*
 * Tests what a form opens over its list: recent records, filter, query builder, printing, search,
 * options popup and grid view. Pick lists, popups and searches hold up the call that opens them,
 * so a handler is installed first and works the window from inside. Dialogs of other layers are
 * replaced by stand_in, registered under the dialog's name; it notes its arguments and scope in
 * one static record and closes itself. That record is shared by all the dialog tests and is
 * emptied before and after each.
 */
#include "cikk_fixture.h"
#include "entry/a_bill.h"
#include "entry/a_kgrid.h"
#include "entry/ker_form.h"
#include "entry/karb_tools.h"
#include "entry/opciok.h"
#include "foundation/class_registry.h"
#include "foundation/form_windows.h"
#include "foundation/main_window.h"
#include "foundation/user_input.h"
#include "platform/state/clock.h"
#include "platform/table/local_table.h"

#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolButton>
#include <QPointer>
#include <QTimer>

namespace tav {
namespace {

using namespace testing;
using test::cikk_form;

// ---- recent records ------------------------------------------------------------

// The clerk's history of CIKK on 2026.05.20: C1 seen the day before, C3
// changed, C1 changed today; older rows, other users' and other tables'
// rows do not count.
class RecentRecords : public test::CikkFormTest {
protected:
    void SetUp() override
    {
        CikkFormTest::SetUp();
        describeCikk();
        // A record's latest row decides its place: C1 has one from 05-19 10:00 and one from 05-20
        // 09:00, C3 one from 05-19 11:00. In order of last touch the records are therefore C3,
        // then C1.
        sql(QStringLiteral("insert into history (userid, tablaid, rekordid, mikor, esemeny) "
                           "select 1, tltid, 1, '2026-05-19 10:00:00', 'S' from tlt where strunev = 'CIKK';"
                           "insert into history (userid, tablaid, rekordid, mikor, esemeny) "
                           "select 1, tltid, 3, '2026-05-19 11:00:00', 'J' from tlt where strunev = 'CIKK';"
                           "insert into history (userid, tablaid, rekordid, mikor, esemeny) "
                           "select 1, tltid, 1, '2026-05-20 09:00:00', 'J' from tlt where strunev = 'CIKK';"
                           "insert into history (userid, tablaid, rekordid, mikor, esemeny) "
                           "select 1, tltid, 2, '2026-05-17 23:59:00', 'U' from tlt where strunev = 'CIKK';"
                           "insert into history (userid, tablaid, rekordid, mikor, esemeny) "
                           "select 2, tltid, 2, '2026-05-20 08:00:00', 'T' from tlt where strunev = 'CIKK';"
                           "insert into history (userid, tablaid, rekordid, mikor, esemeny) "
                           "values (1, 999, 2, '2026-05-20 08:30:00', 'J');"));
    }
    // Holds the present at noon of that day, so that what counts as recent does not depend on when
    // the test runs.
    TestClock clock_{QDateTime(QDate(2026, 5, 20), QTime(12, 0))};
};

TEST_F(RecentRecords, StepsOneRecordAtATimeFromWhereItWasTouchedLast)
{
    // E calls previous_rekord() and H next_rekord(). With the order C3, C1, going back from 1
    // gives 3 and going forward from 3 gives 1; at either end the record stays.
    const struct {
        int shown;
        const char *direction;
        int expected;
    } cases[] = {
        {1, "E", 3}, {3, "E", 3},  // the earliest has none before it
        {3, "H", 1}, {1, "H", 1},  // the latest has none after it
        {2, "E", 1}, {2, "H", 3},  // a record not among them: the latest, the earliest
    };
    for (const auto &c : cases) {
        const auto form = open();
        ASSERT_TRUE(form);
        form->list()->go(c.shown);
        // go() moves the list only; this reads the row into the buffer, as if the user had stepped
        // to it.
        form->one_row_in();
        if (QString::fromLatin1(c.direction) == u"H")
            form->next_rekord();
        else
            form->previous_rekord();
        EXPECT_EQ(buffer(*form, "cikkid").toInt(), c.expected) << c.shown << c.direction;
        // Timer1 runs after an ordinary read, as the next test shows, so an idle timer here is the
        // mark of a recalled row.
        EXPECT_FALSE(form->Timer1->isActive()) << "a recalled row is not logged as viewed";
        // The work table of recent records must not stay open in the form's scope after the step.
        EXPECT_FALSE(form->dataScope().used(QStringLiteral("elozmeny")));
    }
}

TEST_F(RecentRecords, NothingTouchedLatelyLeavesTheFormAlone)
{
    // No history row belongs to user 3, so neither step has a record to go to.
    publicVariables().useridm = 3;
    const auto form = open();
    ASSERT_TRUE(form);
    form->list()->go(2);
    form->one_row_in();
    form->previous_rekord();
    form->next_rekord();
    EXPECT_EQ(form->list()->recno(), 2);
    EXPECT_TRUE(form->Timer1->isActive()) << "the shown row was not read again";
    EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.messages().join(u'|').toStdString();
}

TEST_F(RecentRecords, ThePickListNamesTheEventsAndGoesToTheChosenRecord)
{
    // Makes all four kinds of event occur. By time the rows are then U for C1, J for C3, J for C1,
    // T for C2 and S for C2, which is the order of the names expected below.
    sql(QStringLiteral("update history set esemeny = 'U' where rekordid = 1 and esemeny = 'S';"
                       "insert into history (userid, tablaid, rekordid, mikor, esemeny) "
                       "select 1, tltid, 2, '2026-05-20 10:00:00', 'T' from tlt where strunev = 'CIKK';"
                       "insert into history (userid, tablaid, rekordid, mikor, esemeny) "
                       "select 1, tltid, 2, '2026-05-20 11:00:00', 'S' from tlt where strunev = 'CIKK';"));
    const auto form = open();
    ASSERT_TRUE(form);
    QStringList events;
    test::whenModalShown([&](QWidget *w) {
        auto *pick = qobject_cast<ker_form *>(w);
        ASSERT_TRUE(pick);
        // The work table exists while the pick list is up, so it has to be read from inside the
        // handler.
        const auto recent = form->dataScope().set(QStringLiteral("elozmeny"));
        ASSERT_TRUE(recent);
        for (const int recno : recent->visibleRecnos()) {
            recent->go(recno);
            events << recent->value(QStringLiteral("esemény"))->text().trimmed();
        }
        // The loop above has moved the list, so End gives a known start: row 5, then two steps up
        // to row 3.
        pressKey(pick, Qt::Key_End);
        pressKey(pick, Qt::Key_Up);
        pressKey(pick, Qt::Key_Up);
        pressKey(pick, Qt::Key_Return);
    });
    form->previous_records();
    EXPECT_EQ(events, (QStringList{QStringLiteral("Új tétel"), QStringLiteral("Javít"), QStringLiteral("Javít"),
                                   QStringLiteral("Töröl"), QStringLiteral("Szemle")}));
    EXPECT_EQ(buffer(*form, "cikkid").toInt(), 1) << "the third row from the end: C1 changed today";
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_FALSE(form->dataScope().used(QStringLiteral("elozmeny")));
}

// ---- dialogs -------------------------------------------------------------------

// A stand-in for a dialog of a later layer, registered under its name: it
// keeps its arguments and what its scope held, and closes when shown.
class stand_in : public a_form {
public:
    // The caller's scope is passed on to a_form. Whether dataScope() is then the caller's own or a
    // separate one depends on how the dialog was opened, and the tests compare the two.
    stand_in(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope)
        : a_form(parent, std::move(callerScope))
    {
        last().arguments = arguments;
        last().scope = &dataScope();
        last().opened++;
        // Runs during construction, when the work tables prepared by the caller are there, so a
        // test can read and change them as a user of the dialog would.
        if (last().onCreate)
            last().onCreate(dataScope());
        // A zero timer fires only from an event loop, so the release comes after the constructor
        // has returned and the dialog is running.
        QTimer::singleShot(0, this, [this] { release(); });
    }
    struct Seen {
        FormArguments arguments;
        // Meant for comparing addresses; the scope may be gone by the time a test looks at it.
        const DataScope *scope = nullptr;
        int opened = 0;
        std::function<void(DataScope &)> onCreate;
    };
    static Seen &last()
    {
        // One record for the whole program, because the form class registry creates the dialogs
        // and the test gets no pointer to them.
        static Seen seen;
        return seen;
    }
};

class FormDialogs : public test::CikkFormTest {
protected:
    void SetUp() override
    {
        CikkFormTest::SetUp();
        describeCikk();
        stand_in::last() = {};
    }
    void TearDown() override
    {
        // onCreate may hold references to local variables of the test that has just ended, so it
        // is dropped here.
        stand_in::last() = {};
        CikkFormTest::TearDown();
    }
};

TEST_F(FormDialogs, ADialogNotInTheProgramSaysSoAndChangesNothing)
{
    const auto form = open();
    ASSERT_TRUE(form);
    // Not the row the form opens on, so a list that was read again or moved would be noticed.
    form->list()->go(2);
    const struct {
        const char *operation;
        const char *message;
    } cases[] = {
        {"filter", "A(z) 'szur_form' képernyő nem érhető el."},
        {"leker", "A(z) 'leker' képernyő nem érhető el."},
        {"history", "A(z) 'history' képernyő nem érhető el."},
    };
    for (const auto &c : cases) {
        ui_.clear();
        // True comes back even though the dialog could not be opened: the message alone tells of
        // it.
        EXPECT_TRUE(form->runOperation(QString::fromLatin1(c.operation)));
        EXPECT_EQ(ui_.messages(), QStringList{QString::fromUtf8(c.message)}) << c.operation;
        EXPECT_EQ(form->list()->recno(), 2);
        // The filter's table of fields must not be left in the scope when its dialog does not
        // come.
        EXPECT_FALSE(form->dataScope().used(QStringLiteral("kivmezo")));
    }
}

TEST_F(FormDialogs, TheQueryBuilderNeedsTheQueryRight)
{
    registerFormClass<stand_in>(QStringLiteral("leker"));
    const auto form = open();
    ASSERT_TRUE(form);
    form->sql_tabla = QStringLiteral("vw_cikk2026");
    form->rights_code = 2;
    const struct {
        const char *rights;
        bool allowed;
    } cases[] = {{"\x1f\x0f", false}, {"\x0f\x10", true}, {"\x0f", false}};
    // rights_code 2 picks the second character, and the query right is its bit worth 0x10. The
    // first text has that bit in the wrong character, the second has nothing but that bit in the
    // right one, and the third has no second character at all, which counts as no right.
    for (const auto &c : cases) {
        ui_.clear();
        // Emptied in each round, so an opened count of 0 speaks for this case alone.
        stand_in::last() = {};
        publicVariables().fkodjog = QString::fromLatin1(c.rights);
        EXPECT_EQ(form->leker(), c.allowed) << c.rights;
        if (c.allowed) {
            EXPECT_TRUE(ui_.messages().isEmpty());
            EXPECT_EQ(stand_in::last().arguments, (FormArguments{QStringLiteral("CIKK"), QStringLiteral("vw_cikk2026")}));
            EXPECT_NE(stand_in::last().scope, &form->dataScope()) << "the builder has work tables of its own";
        } else {
            EXPECT_EQ(ui_.messages(), QStringList{QStringLiteral("Nincs joga a lekérdezéshez!")});
            EXPECT_EQ(ui_.calls(ScriptedUiHost::Kind::MessageBox).first().style, 16);
            EXPECT_EQ(stand_in::last().opened, 0);
        }
    }
}

TEST_F(FormDialogs, TwoFormsPrepareTheirFiltersApartAndEachKeepsItsConditions)
{
    registerFormClass<stand_in>(QStringLiteral("szur_form"));
    const auto first = open();
    // Both forms use the alias CIKK and the same work table names, so just their separate scopes
    // keep them apart.
    const auto second = open();
    ASSERT_TRUE(first && second);
    QStringList seen;
    // Called once for each filter() below, with the scope of the form that asked for it.
    stand_in::last().onCreate = [&](DataScope &scope) {
        const auto fields = scope.set(QStringLiteral("kivmezo"));
        const auto conditions = scope.set(QStringLiteral("_sel"));
        ASSERT_TRUE(fields && conditions);
        fields->goTop();
        seen << QStringLiteral("%1 %2 %3 %4")
                    .arg(fields->recCount())
                    .arg(fields->value(QStringLiteral("field_name"))->text().trimmed())
                    .arg(fields->value(QStringLiteral("fontsize"))->toInt())
                    .arg(conditions->value(QStringLiteral("ertek"))->text().trimmed());
        // The user's condition, and the filter the dialog sets on the list.
        conditions->replace(QStringLiteral("ertek"), Value::character(QStringLiteral("Alma")));
        // The predicate lets through record 3 alone, so goTop() lands on Körte; the form has to
        // read that row when the dialog has closed.
        const auto list = scope.set(QStringLiteral("CIKK"));
        list->setFilter(predicate([](const RowView &row) { return row.recno() == 3; }));
        list->goTop();
    };
    first->filter();
    EXPECT_EQ(buffer(*first, "nev").text().trimmed(), QStringLiteral("Körte")) << "the filtered list's row is shown";
    second->filter();
    first->filter();
    // Seven fields, the first one cikkid, font size 10, then the condition. The second form finds
    // its condition empty although the first has already entered Alma; the first form finds Alma
    // again on its second call.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("7 cikkid 10 "), QStringLiteral("7 cikkid 10 "),
                                 QStringLiteral("7 cikkid 10 Alma")}));
    EXPECT_EQ(first->sel_name, QStringLiteral("_sel2"));
    // The work tables leave no files in the work folder once the dialogs are done.
    EXPECT_FALSE(QFileInfo::exists(workPath(QStringLiteral("_sel2.tmp"))));
    EXPECT_FALSE(QFileInfo::exists(workPath(QStringLiteral("_kivmezo.tmp"))));
}

TEST_F(FormDialogs, PrintingCopiesTheListToQ1UnlessAnotherWindowHoldsIt)
{
    registerFormClass<stand_in>(QStringLiteral("output"));
    const auto form = open();
    ASSERT_TRUE(form);
    // -1 means that the scope has no q1, as opposed to a q1 with 0 rows.
    int rowsSeen = -1;
    stand_in::last().onCreate = [&](DataScope &scope) {
        const auto q1 = scope.set(QStringLiteral("q1"));
        rowsSeen = q1 ? q1->recCount() : -1;
    };
    const struct {
        const char *operation;
        int destination;
    } cases[] = {{"riport", 2}, {"nyomtat", 1}};
    for (const auto &c : cases) {
        // Emptied so that a dialog which does not open fails the comparison instead of passing on
        // the previous round's arguments.
        stand_in::last().arguments.clear();
        rowsSeen = -1;
        form->runOperation(QString::fromLatin1(c.operation));
        EXPECT_EQ(stand_in::last().arguments, (FormArguments{QStringLiteral("CIKK.frx"), 1, c.destination, false}));
        EXPECT_EQ(rowsSeen, 3) << c.operation << ui_.messages().join(u'|').toStdString();
        // Opened from disk to show that the copy outlives the dialog. The handle goes at the end
        // of the round; held longer, it would block the next copy, as happens below.
        const TableOpenResult q1 = LocalTable::open(workPath(QStringLiteral("q1.dbf")));
        ASSERT_TRUE(q1.ok());
        EXPECT_EQ(q1.store->rowCount(), 3);
    }
    EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.messages().join(u'|').toStdString();

    // Another window has q1 open: it keeps its rows, no output dialog comes.
    sql(QStringLiteral("delete from cikk where kod = 'C2'"));
    // The list now has two rows, so a new copy would have two as well; the three still found in q1
    // prove that it was not written.
    form->tabla_refresh();
    // Plays the other window: it has to stay alive until riport() has returned.
    const TableOpenResult held = LocalTable::open(workPath(QStringLiteral("q1.dbf")));
    ASSERT_TRUE(held.ok());
    stand_in::last().opened = 0;
    form->riport();
    EXPECT_EQ(stand_in::last().opened, 0);
    EXPECT_EQ(ui_.messages().size(), 1);
    EXPECT_EQ(held.store->rowCount(), 3);
    EXPECT_FALSE(form->dataScope().used(QStringLiteral("q1")));
}

TEST_F(FormDialogs, TheToolbarsPrintButtonPutsTheListOnTheScreen)
{
    registerFormClass<stand_in>(QStringLiteral("output"));
    MainWindow window;
    setFormArea(window.mdiArea());
    window.resize(900, 600);
    auto *form = a_form::create(new cikk_form({}, nullptr));
    ASSERT_TRUE(form);
    // The sub-window takes the form as its Qt child and the toolbar has the window as parent, so
    // both are deleted with the window.
    auto *sub = window.mdiArea()->addSubWindow(form);
    sub->show();
    window.mdiArea()->setActiveSubWindow(sub);
    auto *bar = new karb_tools(form, &window);
    ASSERT_TRUE(showAndActivate(&window));
    QToolButton *print = bar->button(15);
    clickAt(print, print->rect().center());
    // Destination 1 is what the operation nyomtat gives in the test before; riport gives 2.
    EXPECT_EQ(stand_in::last().arguments, (FormArguments{QStringLiteral("CIKK.frx"), 1, 1, false}));
    setFormArea(nullptr);
}

TEST_F(FormDialogs, FindShowsThePickedRowAndKeepsTheOrder)
{
    const auto form = open();
    ASSERT_TRUE(form);
    // Installed before find(), which returns only when the search has closed. The two letters
    // typed are enough to reach Körte.
    test::whenModalShown([](QWidget *w) {
        typeText(w, QStringLiteral("Kö"));
        pressKey(w, Qt::Key_Return);
    });
    form->find(QStringLiteral("nev"));
    EXPECT_EQ(form->nev->text(), QStringLiteral("Körte"));
    EXPECT_EQ(form->last_search, form->list()->orderName());
    EXPECT_FALSE(form->last_search.isEmpty());

    // The next search starts in that order; Esc leaves the row as it was.
    QString order;
    // The order is noted while the search is open, to catch the one it starts in and not the one
    // it leaves behind.
    test::whenModalShown([&](QWidget *w) {
        order = form->list()->orderName();
        pressKey(w, Qt::Key_Escape);
    });
    form->find();
    EXPECT_EQ(order, form->last_search);
    EXPECT_EQ(form->nev->text(), QStringLiteral("Körte"));

    // While editing nothing opens.
    bool opened = false;
    // No window is expected, but the handler still closes one: a search opened after all would
    // otherwise hold the test up for good.
    test::whenModalShown([&](QWidget *w) {
        opened = true;
        pressKey(w, Qt::Key_Escape);
    });
    form->set_editmode(QStringLiteral("M"));
    form->find();
    // Gives a window that is slow to appear time to reach the handler before the flag is read.
    QTest::qWait(50);
    EXPECT_FALSE(opened);
}

TEST_F(FormDialogs, TheOptionsPopupRunsItsFourItems)
{
    const auto form = open();
    ASSERT_TRUE(form);
    ASSERT_TRUE(showAndActivate(form.get()));
    // The number of Down presses picks the item: 1 Opciók, 2 Előzmények, 4 Aktív billentyűk. The
    // third, Rekord történet, ends in a message instead of a dialog and is tried after the loop.
    const struct {
        int downs;  // 0: dismissed
        const char *opens;
    } cases[] = {{0, ""}, {1, "opciok"}, {2, "ker_form"}, {4, "a_bill"}};
    for (const auto &c : cases) {
        QStringList items;
        QString opened;
        test::whenPopupShown([&](QWidget *menu) {
            for (const QAction *a : menu->actions())
                items << a->text();
            if (c.downs == 0) {
                QTest::keyClick(menu, Qt::Key_Escape);
                // Leaves before a modal handler is installed, so none is left waiting for the next
                // round's dialog.
                return;
            }
            // Installed inside the popup's handler and before Return is pressed, because the
            // chosen dialog opens while opciok() is still running.
            test::whenModalShown([&](QWidget *w) {
                opened = w->objectName();
                // Esc leaves the pick list; the others close from the title bar.
                if (qobject_cast<ker_form *>(w))
                    pressKey(w, Qt::Key_Escape);
                else
                    w->close();
            });
            for (int i = 0; i < c.downs; ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        form->opciok();
        EXPECT_EQ(items, (QStringList{QStringLiteral("Opciók"), QStringLiteral("Előzmények"),
                                      QStringLiteral("Rekord történet"), QStringLiteral("Aktív billentyűk")}));
        EXPECT_EQ(opened, QString::fromLatin1(c.opens)) << c.downs;
        // Neither dismissing the menu nor leaving a dialog moves the list from its first row.
        EXPECT_EQ(form->list()->recno(), 1);
    }
    ui_.clear();
    test::whenPopupShown([](QWidget *menu) {
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    form->opciok();
    EXPECT_EQ(ui_.messages(), QStringList{QStringLiteral("A(z) 'history' képernyő nem érhető el.")});
}

TEST_F(FormDialogs, TheGridViewAndBackLeaveEachControlAsItWas)
{
    const auto form = open();
    ASSERT_TRUE(form);
    form->resize(500, 300);
    // The size the form goes back to when the grid closes; set by hand to match the resize above.
    form->old_width = 500;
    form->old_height = 300;
    form->ar->hide();  // as the dictionary or browsing hides an input
    ASSERT_TRUE(showAndActivate(form.get()));

    form->runOperation(QStringLiteral("grid_style"));
    ASSERT_TRUE(form->a_kgrid1);
    EXPECT_TRUE(form->a_kgrid1->isVisible());
    // The form's 500 by 300 less 10 in width and 30 in height.
    EXPECT_EQ(form->a_kgrid1->size(), QSize(490, 270));
    EXPECT_FALSE(form->nev->isVisible());
    EXPECT_EQ(form->a_kgrid1->model()->rowCount(), 3);
    // A row chosen in the grid is the row shown back in the single-row view.
    const QRect third = form->a_kgrid1->visualRect(form->a_kgrid1->model()->index(2, 0));
    // visualRect() gives viewport coordinates, so the click goes to the viewport and not to the
    // grid itself. Index 2 is the third row, Körte.
    clickAt(form->a_kgrid1->viewport(), third.center());
    // Changed in the grid view on purpose: going back has to bring 500 by 300 again and not keep
    // this size.
    form->resize(700, 500);

    // The same operation switches both ways, depending on whether the grid is there.
    form->runOperation(QStringLiteral("grid_style"));
    EXPECT_FALSE(form->a_kgrid1);
    EXPECT_EQ(form->size(), QSize(500, 300));
    EXPECT_TRUE(form->nev->isVisible());
    EXPECT_FALSE(form->ar->isVisible()) << "a hidden input stays hidden";
    EXPECT_EQ(form->nev->text(), QStringLiteral("Körte"));
    // The grid is deleted by the time the operation returns, not merely hidden, so switching again
    // and again leaves no grids behind.
    EXPECT_EQ(form->findChildren<a_kgrid *>().size(), 0);
}

}  // namespace
}  // namespace tav
