/*
 * Runs the code inputs, the key dispatcher, the save trap and the toolbar on a real a_forms
 * instance over a two-row goods table, with user input sent through the window. The fixture
 * registers the entry members before a form is created, and open() then builds a form with two
 * bound inputs and starts it through a_form::create. One test follows the checks of an input
 * against the dictionary and the list, the other the members that the form receives, from their
 * creation to their release.
 */
#include "entry/a_forms.h"
#include "entry/a_ktextbox.h"
#include "entry/entry_host.h"
#include "entry/entry_members.h"
#include "entry/karb_tools.h"
#include "entry/rendez.h"
#include "entry/vezer.h"
#include "entry_fixture.h"
#include "foundation/user_input.h"
#include "foundation/widget_properties.h"
#include "platform/rows/data_scope.h"

#include <QListWidget>
#include <QPointer>
#include <QToolButton>

namespace tav {
namespace {

// A goods table on a data-entry form designed directly on a_forms, with the
// members this folder gives every such form.
class ControlsOnEntryForm : public test::EntryFormTest {
protected:
    void SetUp() override
    {
        EntryFormTest::SetUp();
        registerEntryMembers();
        // In the hot-key row the number is 1 minus the number of the function key, so F5 is stored
        // as 1 - 5 = -4.
        sql(QStringLiteral("create table cikk (cikkid integer primary key autoincrement, kod varchar(10), nev varchar(30));"
                           "insert into cikk (kod, nev) values ('C1', 'Alma'), ('C2', 'Körte');"
                           "insert into hotkeys (strunev, meoszlop, meprogram, mehotkey, mehotkey2, mehotkey3, mehotkey4)"
                           " values ('_DEFAULT', 'Frissítés', 'tabla_refresh', -4, 'F', '', 'F5');"));
        describe(QStringLiteral("CIKK"), {{"cikkid", "I", 10, 0, "I"}, {"kod", "C", 10, 0, "A"}, {"nev", "C", 30, 0, "K"}});
    }
    void TearDown() override
    {
        // The members are taken back before the base teardown, the reverse of the order in SetUp.
        unregisterEntryMembers();
        EntryFormTest::TearDown();
    }
    struct goods {
        a_forms *form;
        a_ktextbox *kod;
        a_ktextbox *nev;
    };
    goods open()
    {
        // The alias, the object name and the control sources are all set before create, which
        // loads the form from them. A failed create is recorded without ending the helper, because
        // a fatal assertion cannot stand in a function that returns a value.
        auto *form = new a_forms;
        form->s_alias = QStringLiteral("CIKK");
        form->setObjectName(QStringLiteral("cikk"));
        goods g{form, new a_ktextbox(form), new a_ktextbox(form)};
        g.kod->setControlSource(QStringLiteral("t.kod"));
        g.nev->setControlSource(QStringLiteral("t.nev"));
        g.kod->setGeometry(40, 40, 120, 24);  // clear of the form's frame strips
        g.nev->setGeometry(40, 80, 200, 24);
        EXPECT_TRUE(a_form::create(form));
        return g;
    }
};

TEST_F(ControlsOnEntryForm, InputsCheckTheirFieldsAgainstTheFormsDictionaryAndList)
{
    const goods g = open();
    entry_host *host = entry_host::of(g.kod);
    ASSERT_TRUE(host);
    EXPECT_EQ(host->listAlias(), QStringLiteral("CIKK"));
    EXPECT_EQ(g.kod->text(), QStringLiteral("C1"));
    EXPECT_EQ(widgetProperty(g.kod, QStringLiteral("InputMask"))->text(), QStringLiteral("XXXXXXXXXX"))
        << "a text field gets a mask of its width";
    EXPECT_EQ(g.kod->maxLength(), 10);

    // The mode is set directly instead of through the form's menu, so the test has to enable the
    // inputs itself further down.
    g.form->set_editmode(QStringLiteral("M"));
    g.form->first_order = QStringLiteral("kod");
    // The duplicate check needs a tag on the code, while the list stands in another order. That
    // difference lets the test see whether the check puts back both the order and the row after
    // its search.
    g.form->list()->index(IndexTagDefinition::on(QStringLiteral("kod"), fieldKey(QStringLiteral("kod"))));
    g.form->list()->setOrder(QStringLiteral("cikkid"));
    g.form->list()->goTop();
    for (a_ktextbox *box : {g.kod, g.nev})
        box->setEnabled(true);
    ASSERT_TRUE(testing::showAndActivate(g.form));
    // End and two Backspaces remove "C1". The "C2" typed instead belongs to the second row, so
    // leaving the input with Tab has to report a duplicate.
    testing::pressKey(g.form, Qt::Key_End);
    testing::pressKey(g.form, Qt::Key_Backspace);
    testing::pressKey(g.form, Qt::Key_Backspace);
    testing::typeText(g.form, QStringLiteral("C2"));
    testing::pressKey(g.form, Qt::Key_Tab);
    EXPECT_EQ(ui_.messages(), QStringList{QStringLiteral("Van már ilyen azonosító")});
    EXPECT_TRUE(g.kod->showsFailure());
    EXPECT_EQ(g.form->list()->orderName(), QStringLiteral("cikkid"));
    EXPECT_EQ(g.form->list()->recno(), 1);

    testing::clickAt(g.kod, g.kod->rect().center());
    // Two Backspaces empty the two-character code, which moves the check from the duplicate case
    // to the required-field case.
    for (int i = 0; i < 2; ++i)
        testing::pressKey(g.form, Qt::Key_Backspace);
    testing::pressKey(g.form, Qt::Key_Tab);
    EXPECT_EQ(ui_.messages().last(), QStringLiteral("Kötelező kitölteni!"));
}

TEST_F(ControlsOnEntryForm, FormGetsTheDispatcherTheSaveTrapAndOneToolbar)
{
    const goods first = open();
    auto *dispatcher = qobject_cast<vezer *>(memberControl(first.form, QStringLiteral("vezer")));
    auto *trap = qobject_cast<save_trap *>(memberControl(first.form, QStringLiteral("save")));
    ASSERT_TRUE(dispatcher && trap);
    // A QPointer turns null when the toolbar is destroyed, which the end of the test waits for.
    QPointer<karb_tools> bar = qobject_cast<karb_tools *>(first.form->otoolbar);
    ASSERT_TRUE(bar);
    EXPECT_EQ(tab_index(trap), tab_index(dispatcher) + 1) << "the trap stands last";

    const goods second = open();
    EXPECT_EQ(second.form->otoolbar, nullptr) << "one toolbar for all forms";

    ASSERT_TRUE(testing::showAndActivate(first.form));
    QString sortedBy;
    // The handler must be in place before the click, because the modal dialog runs inside it.
    // Escape closes the dialog again, so the click can return.
    test::whenModalShown([&sortedBy](QWidget *w) {
        auto *dialog = qobject_cast<rendez *>(w);
        ASSERT_TRUE(dialog);
        sortedBy = dialog->List1->currentItem()->text();
        testing::pressKey(dialog, Qt::Key_Escape);
    });
    // Makes the edit buffer the selected area, so the dialog finds the cikkid order only if it
    // turns to the form's list by itself.
    first.form->dataScope().select(QStringLiteral("t"));
    testing::clickAt(bar->button(13), bar->button(13)->rect().center());
    EXPECT_EQ(sortedBy, QStringLiteral("cikkid")) << "Rendezettség sorts the form's list";
    ASSERT_TRUE(testing::showAndActivate(first.form));  // the window manager's part after a dialog

    // The row is added behind the form's back, so the list can count 3 only after it has been read
    // again.
    sql(QStringLiteral("insert into cikk (kod, nev) values ('C3', 'Szilva')"));
    dispatcher->setFocus();
    ASSERT_TRUE(dispatcher->hasFocus());
    testing::pressKey(first.form, Qt::Key_F5);
    EXPECT_EQ(first.form->list()->recCount(), 3) << "F5 runs the hot key's tabla_refresh";

    first.form->release();
    EXPECT_TRUE(test::processEventsUntil([&] { return bar.isNull(); })) << "the toolbar goes with its creator";
}

}  // namespace
}  // namespace tav
