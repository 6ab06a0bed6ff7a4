/*
 * Exercises saving of the goods form through rogzit(), which works in two passes: called while
 * editing, the first returns 0 and leaves the form in its edit state, the second returns 1 when
 * the save is done and -1 when it is refused. The Saving tests put values in with set() and call
 * both passes themselves. SavingFromTheInputs types into shown inputs instead and lets a key or
 * the event loop carry the save through. Outcomes are read from the edit state ("N" browsing, "M"
 * modifying, "U" new row), the tables, the change log and the messages recorded in ui_.
 */
#include "aru_fixture.h"

#include "entry/entry_members.h"
#include "foundation/user_input.h"
#include "platform/state/public_variables.h"

#include <QCoreApplication>
#include <QTimer>

namespace tav {
namespace {

using test::aru_form;
using Kind = ScriptedUiHost::Kind;

using Saving = test::AruFormTest;

// The parse result is dereferenced without a check, so the text must be a valid decimal.
Value number(const char *text)
{
    return Value::number(*Decimal::parse(QString::fromLatin1(text)));
}

// The change-log rows of the last 'J' entry: field name and old value.
QList<QStringList> changesLogged()
{
    // The subquery picks the newest 'J' entry by its highest histid. Ordering by historysid
    // returns the fields in the order they were logged, which the expected lists rely on.
    return test::AruFormTest::rows(QStringLiteral(
        "select m.field_name, s.regitartal from historys s join mlt m on m.sltid = s.mltid"
        " where s.histid = (select max(histid) from history where esemeny = 'J') order by s.historysid"));
}

// Changes fields of many types in one save, so that one log entry shows the text form of each old
// value.
TEST_F(Saving, AModificationIsLoggedWithTheOldValueOfEachChangedField)
{
    // 80 characters, of which the log is expected to keep the first 50, all x.
    const QString eighty = QString(50, u'x') + QString(30, u'y');
    // Runs before the form is opened, so that these are the old values the form reads. brutto is 5
    // here and is set to 6 below, so a wrongly written 6 would show.
    sql(QStringLiteral("update aru set nev = '%1', sorazon = 7, brutto = 5 where aruid = 1").arg(eighty));
    const auto form = open();
    ASSERT_TRUE(form);
    form->set_editmode(QStringLiteral("M"));
    set(*form, "kod", Value::character(QStringLiteral("A7")));
    set(*form, "nev", Value::character(QStringLiteral("Alma")));
    set(*form, "ar", number("1.5"));
    set(*form, "arfolyam", Value::currency(*Decimal::parse(QStringLiteral("2"))));
    set(*form, "darab", Value::integer(4));
    set(*form, "aktiv", Value::logical(false));
    set(*form, "kelt", Value::date(Date::fromYmd(2026, 5, 6)));
    set(*form, "ido", Value::dateTime(DateTime()));
    set(*form, "brutto", number("6"));

    EXPECT_EQ(form->rogzit(), 0) << "the first pass";
    EXPECT_EQ(form->rogzit(), 1);
    QCoreApplication::processEvents();  // the queued pass finds the save done
    EXPECT_EQ(form->editmode(), QStringLiteral("N"));
    // One save gives one history row: the user, the table's id, the record's id and the event 'J'.
    EXPECT_EQ(history(), (QList<QStringList>{{"1", aruTableId(), "1", "J"}}));
    // The old values appear here, not the new ones: darab went from 3 to 4 and logs "3". sorazon
    // is missing because the form did not change it.
    EXPECT_EQ(changesLogged(), (QList<QStringList>{{"kod", "A1"},
                                                   {"nev", QString(50, u'x')},
                                                   {"ar", "120.50"},
                                                   {"arfolyam", "1.2345"},
                                                   {"darab", "3"},
                                                   {"aktiv", ".T."},
                                                   {"kelt", "2026.03.01"},
                                                   {"ido", "2026.03.01 10:20"}}))
        << "the computed field is neither written nor logged";
    // The 1.5 that was set comes back with two decimals, and brutto still has the 5 from the
    // statement above although 6 was set in the form.
    EXPECT_EQ(rows(QStringLiteral("select kod, ar, brutto from aru where aruid = 1")),
              (QList<QStringList>{{"A7", "1.50", "5.00"}}));
    EXPECT_EQ(form->list()->value(QStringLiteral("kod"))->text().trimmed(), QStringLiteral("A7"))
        << "the list row holds the saved values";
    EXPECT_EQ(ui_.calls(Kind::Notice).last().text, QStringLiteral("Rögzítve! "));
    // The save must not leave the cursor "changed" behind in the form's data scope.
    EXPECT_FALSE(form->dataScope().used(QStringLiteral("changed")));
}

// Two tables are saved in turn: one with a numeric identity too big for 32 bits, one identified by
// a text code.
TEST_F(Saving, LargeIdsAreLoggedWholeAndTextIdentitiesNotAtAll)
{
    // 10000000000 is above 4294967295, the largest unsigned 32-bit number, so an id narrowed on
    // its way to the log would come out different.
    sql(QStringLiteral("insert into aru (aruid, kod) values (10000000000, 'NAGY')"));
    makeEgyseg();
    // Set before the save, because it is expected as the user in the history row.
    publicVariables().useridm = 1000;
    const auto form = open();
    ASSERT_TRUE(form);
    // The row added above is the last one, and the form has to stand on it before the modification
    // starts.
    form->bottom_row();
    form->set_editmode(QStringLiteral("M"));
    set(*form, "nev", Value::character(QStringLiteral("Nagy")));
    form->rogzit();
    EXPECT_EQ(form->rogzit(), 1);
    EXPECT_EQ(history(), (QList<QStringList>{{"1000", aruTableId(), "10000000000", "J"}}));
    // The insert gave no nev, so the old value is logged as an empty text.
    EXPECT_EQ(changesLogged(), (QList<QStringList>{{"nev", ""}}));

    const auto units = open<test::egyseg_form>();
    ASSERT_TRUE(units);
    units->set_editmode(QStringLiteral("M"));
    ASSERT_TRUE(units->t()->replace(QStringLiteral("nev"), Value::character(QStringLiteral("db"))));
    units->rogzit();
    EXPECT_EQ(units->rogzit(), 1);
    EXPECT_EQ(rows(QStringLiteral("select nev from egyseg where kod = 'DB'")), QList<QStringList>{{"db"}});
    // The count is still the one entry of the goods row, while the unit's new name did reach its
    // table.
    EXPECT_EQ(history().size(), 1) << "a text identity has no history";
}

// Both passes run although no field was touched, and the second still returns 1 and ends the edit
// state.
TEST_F(Saving, NothingChangedGoesBackToBrowsingWithoutAStatement)
{
    const auto form = open();
    ASSERT_TRUE(form);
    form->set_editmode(QStringLiteral("M"));
    // The trigger makes any update of an aru row fail. A result of 1 with no message therefore
    // proves that no such update was sent.
    sql(QStringLiteral("create trigger nem_irhato before update on aru begin select raise(abort, 'tilos'); end"));
    form->rogzit();
    EXPECT_EQ(form->rogzit(), 1);
    EXPECT_EQ(form->editmode(), QStringLiteral("N"));
    EXPECT_TRUE(history().isEmpty());
    EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.messages().join(u'|').toStdString();
}

// The insert fails at the server, and the user must be able to correct the entry and go on from
// there.
TEST_F(Saving, ARefusedWriteKeepsTheEntriesAndTheEditState)
{
    const auto form = open();
    ASSERT_TRUE(form);
    // With this on, a successful save would start the next new row. The refused one must stay on
    // the current row instead.
    form->add_again = 1;
    ASSERT_TRUE(form->insert_row());
    // Another user takes the code after the list was read: only the server sees it.
    sql(QStringLiteral("insert into aru (kod) values ('A9')"));
    set(*form, "kod", Value::character(QStringLiteral("A9")));
    set(*form, "nev", Value::character(QStringLiteral("Második banán")));
    form->rogzit();
    EXPECT_EQ(form->rogzit(), -1);
    EXPECT_EQ(ui_.messages().last(), QStringLiteral("Nem sikerült az új rekord beszúrása"));
    EXPECT_EQ(form->editmode(), QStringLiteral("U"));
    EXPECT_EQ(buffer(*form, "nev").text().trimmed(), QStringLiteral("Második banán"));
    // The list keeps the three rows it read at opening: neither the refused row nor the other
    // user's A9 is in it.
    EXPECT_EQ(form->list()->recCount(), 3);
    EXPECT_EQ(history().size(), 0);
}

// With add_again on, a successful save leads straight into another new row, so insert_row() is
// called only once for both codes.
TEST_F(Saving, NewRowsFollowEachOtherUntilUndo)
{
    const auto form = open();
    ASSERT_TRUE(form);
    form->add_again = 1;
    ASSERT_TRUE(form->insert_row());
    // Each turn begins in state "U": the first through insert_row(), the second through the save
    // of B1.
    for (const char *code : {"B1", "B2"}) {
        set(*form, "kod", Value::character(QString::fromLatin1(code)));
        form->rogzit();
        EXPECT_EQ(form->rogzit(), 1) << code;
        EXPECT_EQ(form->editmode(), QStringLiteral("U")) << "the next new row started";
        // The new row starts blank, so B1 is not carried over into the row that becomes B2.
        EXPECT_TRUE(buffer(*form, "kod").isEmpty());
    }
    // This drops the third row, which was begun after B2 and not saved. The table therefore ends
    // with B2.
    form->edit_undo();
    EXPECT_EQ(form->editmode(), QStringLiteral("N"));
    EXPECT_EQ(codes(rows(QStringLiteral("select kod from aru order by aruid"))), (QStringList{"A1", "A2", "A3", "B1", "B2"}));
    // The form noted one code for each stored new row, in order. The abandoned row adds none.
    EXPECT_EQ(form->insertedCodes, (QStringList{"B1", "B2"}));
}

TEST_F(Saving, TheQuestionIsAskedOnceAndNoSavesNothing)
{
    const auto form = open();
    ASSERT_TRUE(form);
    form->ask_before_add = 1;
    form->set_editmode(QStringLiteral("M"));
    set(*form, "nev", Value::character(QStringLiteral("Piros alma")));
    // The answer is queued before the first pass, so it is ready whichever pass asks.
    ui_.queueAnswer(msgbox::AnswerNo);
    EXPECT_EQ(form->rogzit(), 0);
    EXPECT_TRUE(ui_.messages().isEmpty()) << "not asked in the first pass";
    // Answering No ends the second pass with -1, and the checks below find the edit state and the
    // stored name unchanged.
    EXPECT_EQ(form->rogzit(), -1);
    EXPECT_EQ(ui_.messages(), QStringList{QStringLiteral("Biztosan rögzíthetem ezt a tételt?")});
    EXPECT_EQ(ui_.calls(Kind::MessageBox).first().style, 36);
    EXPECT_EQ(form->editmode(), QStringLiteral("M"));
    EXPECT_EQ(rows(QStringLiteral("select nev from aru where aruid = 1")), QList<QStringList>{{"Alma"}});
    form->set_editmode(QStringLiteral("N"));
    // In state "N" even the first call returns -1, not the 0 of a waiting first pass.
    EXPECT_EQ(form->rogzit(), -1) << "browsing: nothing to save";
}

// The form with its dispatcher and save trap, shown, its row being modified.
class SavingFromTheInputs : public test::AruFormTest {
protected:
    // The entry members are registered after the base set-up and removed before the base
    // tear-down, so each test starts with a registration of its own.
    void SetUp() override
    {
        AruFormTest::SetUp();
        registerEntryMembers();
    }
    void TearDown() override
    {
        unregisterEntryMembers();
        AruFormTest::TearDown();
    }
    // Opens the form in state "M" with three inputs that can be clicked and typed into. The caller
    // owns the form.
    std::unique_ptr<aru_form> openModifying()
    {
        auto form = open();
        EXPECT_TRUE(form);
        // The inputs get separate places, because retype() clicks at their centres and would
        // otherwise hit the wrong one.
        form->kod->setGeometry(40, 40, 120, 24);
        form->nev->setGeometry(40, 80, 200, 24);
        form->ar->setGeometry(40, 120, 120, 24);
        form->set_editmode(QStringLiteral("M"));
        // Enabled after the edit state is set, so that this is the state in which the test types.
        for (a_ktextbox *box : {form->kod, form->nev, form->ar})
            box->setEnabled(true);
        EXPECT_TRUE(testing::showAndActivate(form.get()));
        return form;
    }
    // The form's state as the first call queued after the key's own handling
    // sees it: the edit state, and whether a first pass waits for its second.
    static std::shared_ptr<QString> stateAfterTheKey(const a_forms &form)
    {
        // The text is shared with the timer's callback, which runs after this function has
        // returned. The form is captured by reference and must live until then.
        auto state = std::make_shared<QString>();
        // Call this before pressing the key: the zero timer is then queued ahead of a second pass
        // the key queues. It yields "M first pass" if that pass is still to come and "N" if the
        // key saved at once.
        QTimer::singleShot(0, [&form, state] {
            *state = form.editmode() + (form.rg_tab_volt ? QStringLiteral(" first pass") : QString());
        });
        return state;
    }
    // The click gives the input the focus, and selecting everything lets the typed text replace
    // the old one instead of being added to it.
    static void retype(a_ktextbox *box, const QString &text)
    {
        testing::clickAt(box, box->rect().center());
        box->selectAll();
        testing::typeText(box->window(), text);
    }
};

TEST_F(SavingFromTheInputs, PgDnInAnInputSavesInTwoPasses)
{
    const auto form = openModifying();
    retype(form->nev, QStringLiteral("Zöld"));
    const auto afterKey = stateAfterTheKey(*form);
    testing::pressKey(form.get(), Qt::Key_PageDown);
    EXPECT_EQ(*afterKey, QStringLiteral("M first pass")) << "the key made the first pass only";
    // The mark of the waiting pass is cleared once the second pass has run.
    EXPECT_FALSE(form->rg_tab_volt);
    EXPECT_EQ(form->editmode(), QStringLiteral("N"));
    EXPECT_EQ(rows(QStringLiteral("select nev from aru where aruid = 1")), QList<QStringList>{{"Zöld"}});
}

// Enter in ar, the last of the inputs, needs no queued pass: the probe already sees "N".
TEST_F(SavingFromTheInputs, EnterInTheLastInputSavesInOnePass)
{
    const auto form = openModifying();
    retype(form->ar, QStringLiteral("77"));
    const auto afterKey = stateAfterTheKey(*form);
    testing::pressKey(form.get(), Qt::Key_Return);
    EXPECT_EQ(*afterKey, QStringLiteral("N")) << "saved by the key itself";
    EXPECT_EQ(rows(QStringLiteral("select ar from aru where aruid = 1")), QList<QStringList>{{"77.00"}});
}

TEST_F(SavingFromTheInputs, ARefusedNewRowKeepsWhatWasTyped)
{
    const auto form = openModifying();
    // Replaces the modification begun by openModifying() with a new row, which the inputs then
    // fill.
    ASSERT_TRUE(form->insert_row());
    sql(QStringLiteral("insert into aru (kod) values ('A9')"));  // by another user, after the list was read
    retype(form->kod, QStringLiteral("A9"));
    retype(form->nev, QStringLiteral("Dupla"));
    retype(form->ar, QStringLiteral("5"));
    // The focus is in ar after the last retype(), so this Enter starts the save.
    testing::pressKey(form.get(), Qt::Key_Return);
    EXPECT_EQ(ui_.messages().last(), QStringLiteral("Nem sikerült az új rekord beszúrása"));
    EXPECT_EQ(form->editmode(), QStringLiteral("U"));
    EXPECT_EQ(form->kod->text().trimmed(), QStringLiteral("A9"));
    EXPECT_EQ(form->nev->text().trimmed(), QStringLiteral("Dupla"));
    // Four rows are the three original ones and the other user's A9.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from aru")), QList<QStringList>{{"4"}});
}

TEST_F(SavingFromTheInputs, ATypedValueIsCommittedByTheFirstPass)
{
    // The focus stays in nev after typing, so no change of focus has handed the text over before
    // rogzit() is called.
    const auto form = openModifying();
    retype(form->nev, QStringLiteral("Sárga"));
    EXPECT_EQ(form->rogzit(), 0) << "started by the toolbar, the input still focused";
    EXPECT_EQ(form->editmode(), QStringLiteral("M"));
    // Runs the queued second pass, which stores the typed name without another call of rogzit().
    QCoreApplication::processEvents();
    EXPECT_EQ(form->editmode(), QStringLiteral("N"));
    EXPECT_EQ(rows(QStringLiteral("select nev from aru where aruid = 1")), QList<QStringList>{{"Sárga"}});
}

TEST_F(SavingFromTheInputs, AnEditBegunWithTheMouseAfterASaveByPgDnStaysOpen)
{
    const auto form = openModifying();
    retype(form->nev, QStringLiteral("Zöld"));
    testing::pressKey(form.get(), Qt::Key_PageDown);
    ASSERT_EQ(form->editmode(), QStringLiteral("N"));
    // Forgets the notice of the first save, so that the last check sees only what happens after
    // it.
    ui_.clear();

    // As the toolbar's "Javítás" begins it, after a click: the dispatcher
    // takes the focus, the save trap after it must not save.
    const QPoint free(form->width() - 10, form->height() - 10);
    // The click has to land on the form itself, so the point 10 pixels in from the bottom right
    // corner must have no child widget.
    ASSERT_EQ(form->childAt(free), nullptr);
    testing::clickAt(form.get(), free);
    ASSERT_TRUE(form->modify_row());
    // Gives a wrongly queued save the chance to run before the state is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(form->editmode(), QStringLiteral("M"));
    EXPECT_TRUE(ui_.calls(Kind::Notice).isEmpty()) << "nothing saved";
}

}  // namespace
}  // namespace tav
