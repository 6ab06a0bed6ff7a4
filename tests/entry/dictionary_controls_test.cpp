/*
 * Drives the data entry controls with clicks and key presses on a shown form, then compares what
 * reached the form's buffer, which messages appeared and which actions the form recorded in `ran`.
 * The form keeps the controls under test between two plain text boxes, so focus can arrive from
 * one side and leave on the other. Field rows and controls have to be in place before open(),
 * which creates and shows the form; `mode` and `lastObject` may change afterwards. Messages and
 * recorded actions add up over a test, so later counts include earlier steps.
 */
#include "controls_fixture.h"
#include "entry/a_comker.h"
#include "entry/a_kcheck.h"
#include "entry/a_kdate.h"
#include "entry/a_keditboxr.h"
#include "entry/a_ktextbox.h"
#include "platform/state/clock.h"

#include <QCalendarWidget>
#include <QVBoxLayout>

namespace tav {
namespace {

using namespace testing;

// A form with a first text box, the control under test and a last text box.
class controls_form : public entry_form {
public:
    // Adds `control` between the first and the last box, in the tab order too.
    template <class Control>
    Control *add(Control *control, const char *source)
    {
        // The parent comes first because setTabOrder needs both widgets in the same window.
        control->setParent(this);
        QWidget *focus = control;
        // A composite control takes the focus in its inner text box, so that box goes into the tab
        // chain. The choice is made at compile time, and the branch that does not fit the type is
        // never instantiated.
        if constexpr (requires { control->A_ktextbox1; })
            focus = control->A_ktextbox1;
        // Relinks the chain on each call: adding A and then B gives first, A, B, last. `previous_`
        // must therefore always be the newest tab stop.
        QWidget::setTabOrder(previous_, focus);
        QWidget::setTabOrder(focus, last);
        previous_ = focus;
        // A control without setControlSource ignores `source`; the caller then binds its inner box
        // directly.
        if constexpr (requires { control->setControlSource(QString()); })
            control->setControlSource(QString::fromLatin1(source));
        else
            (void)source;
        // The last box stays at the bottom: with two boxes the count is 2 and the control goes in
        // at index 1, the next one at index 2.
        layout_->insertWidget(layout_->count() - 1, control);
        return control;
    }
    controls_form()
    {
        layout_ = new QVBoxLayout(this);
        first = new a_ktextbox(this);
        first->setControlSource(QStringLiteral("t.nev"));
        last = new a_ktextbox(this);
        last->setControlSource(QStringLiteral("t.nev"));
        layout_->addWidget(first);
        layout_->addWidget(last);
        QWidget::setTabOrder(first, last);
        previous_ = first;
    }
    a_ktextbox *first;
    a_ktextbox *last;

private:
    QVBoxLayout *layout_;
    QWidget *previous_;
};

class DictionaryControls : public EntryTest {
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        form_ = std::make_unique<controls_form>();
    }
    // Call it after the fields and controls are added, since set-up from the field rows is
    // expected to have happened once it returns.
    void open()
    {
        a_form::create(form_.get());
        show(form_.get());
    }
    // Takes the bare column name, "kod" and not "t.kod". The value is dereferenced unchecked, so
    // the column must exist in the buffer. Trimming keeps padding out of the comparisons, and a
    // blank column gives an empty string.
    QString bufferText(const char *field) const { return form_->buffer->value(QString::fromLatin1(field))->text().trimmed(); }
    std::unique_ptr<controls_form> form_;
};

TEST_F(DictionaryControls, TextBoxLeftWithTabChecksItsFieldAndStaysRedUntilEntered)
{
    // The "K" in this row is what makes an empty value fail, with the message expected below.
    form_->addField({"kod", "C", 6, "K"});
    auto *box = form_->add(new a_ktextbox, "t.kod");
    open();
    clickOn(box);
    ASSERT_TRUE(box->hasFocus());
    press(box, Qt::Key_Tab);
    EXPECT_TRUE(form_->last->hasFocus()) << "a failed check does not hold the focus";
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Kötelező kitölteni!")});
    EXPECT_TRUE(box->showsFailure());
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_EQ(box->palette().color(QPalette::Text), QColor(255, 255, 255));

    // Coming back clears the red state before anything is typed; the value is checked again on
    // leaving, and "x1" passes, so the message count stays at 1.
    clickOn(box);
    EXPECT_FALSE(box->showsFailure());
    type(box, "x1");
    press(box, Qt::Key_Return);
    EXPECT_TRUE(form_->last->hasFocus()) << "Enter moves on";
    EXPECT_EQ(bufferText("kod"), QStringLiteral("x1")) << "the mask of the field's width keeps the typed text";
    EXPECT_EQ(messages().size(), 1);
}

TEST_F(DictionaryControls, TextBoxKeysOfDataEntry)
{
    form_->addField({"kod", "C", 6, "K"});
    auto *box = form_->add(new a_ktextbox, "t.kod");
    open();
    clickOn(box);
    press(box, Qt::Key_Escape);
    EXPECT_EQ(form_->ran, QStringList{QStringLiteral("edit_undo")});
    // The box is still empty and its row has "K", so a check on this move would have produced a
    // message.
    clickOn(form_->first);
    EXPECT_TRUE(messages().isEmpty()) << "leaving with Esc checks nothing";

    clickOn(box);
    type(box, "a7");
    press(box, Qt::Key_PageDown);
    EXPECT_EQ(form_->ran.last(), QStringLiteral("rogzit"));
    EXPECT_EQ(bufferText("kod"), QStringLiteral("a7"));
    // Losing the focus after PgDn must not save a second time, hence the count and not just the
    // last entry.
    clickOn(form_->first);
    EXPECT_EQ(form_->ran.count(QStringLiteral("rogzit")), 1) << "PgDn saved once";
}

TEST_F(DictionaryControls, TextBoxRefusesTheFocusWhileBrowsingAndForAnIdentity)
{
    form_->addField({"kod", "C", 6, "I"});
    // The outer boxes are bound to this column. With "IA" they still take the focus, while "I"
    // alone makes the middle box be skipped.
    form_->addField({"nev", "C", 20, "IA"});
    auto *identity = form_->add(new a_ktextbox, "t.kod");
    open();
    clickOn(form_->first);
    press(form_->first, Qt::Key_Tab);
    EXPECT_TRUE(form_->last->hasFocus()) << "an identity that is not a code is passed over";

    // The focus is on the last box at this point, so the click really tests whether the first box
    // refuses it.
    form_->mode = QStringLiteral("N");
    clickOn(form_->first);
    EXPECT_FALSE(form_->first->hasFocus());
    EXPECT_FALSE(form_->first->isEnabled()) << "browsing, the box disables itself";
    (void)identity;
}

TEST_F(DictionaryControls, SetUpLinesRunAndTextFieldsGetAMaskOfTheirWidth)
{
    // The last string holds two assignments, one on each line, which are applied to the control
    // bound to this field.
    form_->addField({"kod", "C", 3, "", "", "This.kezelfunk = 'AK'\nThis.ToolTipText = 'kód'"});
    form_->addField({"osszeg", "N", 10});
    auto *code = form_->add(new a_ktextbox, "t.kod");
    // "KOD" differs from the row's "kod" only in case, so this box gets none of the set-up.
    auto *upper = form_->add(new a_ktextbox, "t.KOD");
    auto *amount = form_->add(new a_ktextbox, "t.osszeg");
    open();
    EXPECT_EQ(code->kezelfunk, QStringLiteral("AK"));
    EXPECT_EQ(code->toolTip(), QStringLiteral("kód"));
    clickOn(code);
    type(code, "abcdef");
    EXPECT_EQ(code->text(), QStringLiteral("abc")) << "at most the field's width";
    EXPECT_TRUE(upper->kezelfunk.isEmpty()) << "set-up finds its row with letter case respected";
    EXPECT_TRUE(amount->inputMask().isEmpty()) << "no mask for a number field";
}

TEST_F(DictionaryControls, CalculatorResultReachesOnlyNumberColumns)
{
    form_->addField({"osszeg", "N", 10});
    auto *amount = form_->add(new a_ktextbox, "t.osszeg");
    auto *name = form_->add(new a_ktextbox, "t.kod");
    open();
    for (a_ktextbox *box : {amount, name}) {
        clickOn(box);
        // Registered before F4 because this handler types into the modal calculator and closes it
        // with Insert. A failed ASSERT inside the lambda leaves only the lambda, not the test.
        test::whenModalShown([](QWidget *calculator) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(calculator));
            QTest::keyClick(calculator->windowHandle(), '4');
            QTest::keyClick(calculator->windowHandle(), '2');
            QTest::keyClick(calculator->windowHandle(), Qt::Key_Insert);
        });
        press(box, Qt::Key_F4);
        ASSERT_TRUE(test::processEventsUntil([] { return !QApplication::activeModalWidget(); }));
        form_->activateWindow();  // the window manager's part on the offscreen platform
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }
    // The keys 4 and 2 give 42 in the number column; the same keys leave the character column
    // blank.
    EXPECT_EQ(form_->buffer->value(QStringLiteral("osszeg"))->toInt(), 42);
    EXPECT_EQ(bufferText("kod"), QString());
    EXPECT_TRUE(messages().isEmpty()) << "leaving for the calculator checks nothing";
}

TEST_F(DictionaryControls, EditBoxSavesOnTabFromTheLastInputAndEnterInAnEmptyBoxOnlyMovesOn)
{
    form_->addField({"megj", "M", 10, "K"});
    auto *note = form_->add(new a_keditbox, "t.megj");
    auto *plain = form_->add(new a_keditboxr, "t.megj");
    // A disabled widget gets no mouse or key input, so both boxes are enabled explicitly.
    note->setEnabled(true);
    plain->setEnabled(true);
    open();
    // Tab saves only from the control that the form holds as its last input.
    form_->lastObject = note;

    clickOn(note);
    press(note, Qt::Key_Return);
    EXPECT_FALSE(note->hasFocus()) << "Enter in an empty box moves on";
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Kötelező kitölteni!")});
    EXPECT_TRUE(note->showsFailure());
    // Even from the last input, Enter in an empty box must not save.
    EXPECT_FALSE(form_->ran.contains(QStringLiteral("rogzit")));

    clickOn(note);
    type(note, "sor");
    press(note, Qt::Key_Tab);
    EXPECT_EQ(form_->ran, QStringList{QStringLiteral("rogzit")});
    EXPECT_EQ(bufferText("megj"), QStringLiteral("sor"));

    form_->lastObject = plain;
    clickOn(plain);
    // Three presses remove the three letters of "sor", leaving a value that the "K" rule would
    // reject; the save still goes through and no message is added.
    press(plain, Qt::Key_Backspace);
    press(plain, Qt::Key_Backspace);
    press(plain, Qt::Key_Backspace);
    press(plain, Qt::Key_Tab);
    EXPECT_EQ(form_->ran.count(QStringLiteral("rogzit")), 2) << "the plain box saves without a rule check";
    EXPECT_EQ(messages().size(), 1);
}

TEST_F(DictionaryControls, CheckBoxWritesItsColumnAndHasTheKeysOfDataEntry)
{
    auto *check = form_->add(new a_kcheck, "t.aktiv");
    open();
    EXPECT_EQ(check->text(), QStringLiteral("Check0"));
    clickOn(check);
    press(check, Qt::Key_Space);
    EXPECT_TRUE(form_->buffer->value(QStringLiteral("aktiv"))->toBool());
    press(check, Qt::Key_PageDown);
    press(check, Qt::Key_Escape);
    // Comparing the whole list also proves that clicking and Space recorded no action.
    EXPECT_EQ(form_->ran, (QStringList{QStringLiteral("rogzit"), QStringLiteral("edit_undo")}));
}

TEST_F(DictionaryControls, CodeFieldShowsTheItemOfItsCodeAndPicksWriteTheFirstLetter)
{
    auto *field = form_->add(new a_comker, "");
    field->A_ktextbox1->setControlSource(QStringLiteral("t.esemeny"));
    // The first letter of an item is its code, so the items here begin with different letters.
    field->setValueList(QStringLiteral("Javít,Töröl,Új tétel,Menü"));
    open();

    clickOn(field->A_ktextbox1);
    // The typed "t" is stored as "T", which selects "Töröl".
    type(field, "t");
    press(field, Qt::Key_Tab);
    EXPECT_EQ(bufferText("esemeny"), QStringLiteral("T"));
    EXPECT_EQ(field->A_combo1->currentText(), QStringLiteral("Töröl"));
    EXPECT_TRUE(form_->last->hasFocus());

    clickOn(field->A_ktextbox1);
    press(field, Qt::Key_Backspace);
    type(field, "e");
    press(field, Qt::Key_Tab);
    ASSERT_TRUE(test::processEventsUntil([&] { return field->A_combo1->hasFocus(); }))
        << "a letter that begins no item sends the user to the list";
    // No item is selected after the unmatched "e", so three steps go from -1 to index 2, "Új
    // tétel". Its code keeps the accent.
    for (int i = 0; i < 3; ++i)
        press(field, Qt::Key_Down);
    EXPECT_EQ(field->A_combo1->currentText(), QStringLiteral("Új tétel"));
    EXPECT_EQ(bufferText("esemeny"), QStringLiteral("Ú"));

    // Writing to the buffer directly bypasses the control, so refresh() is needed before the combo
    // follows.
    form_->buffer->replace(QStringLiteral("esemeny"), chr(""));
    field->refresh();
    EXPECT_EQ(field->A_combo1->currentIndex(), -1) << "an empty code shows an empty combo";
    form_->buffer->replace(QStringLiteral("esemeny"), chr("M"));
    field->refresh();
    EXPECT_EQ(field->A_combo1->currentText(), QStringLiteral("Menü"));
}

TEST_F(DictionaryControls, CodeFieldSavesOnEnterFromTheLastInputOrOnPgDn)
{
    auto *field = form_->add(new a_comker, "");
    field->A_ktextbox1->setControlSource(QStringLiteral("t.esemeny"));
    field->setValueList(QStringLiteral("Javít,Töröl"));
    open();
    clickOn(field->A_ktextbox1);
    type(field, "j");
    press(field, Qt::Key_Return);
    EXPECT_TRUE(form_->ran.isEmpty()) << "not the last input";
    form_->lastObject = field;
    clickOn(field->A_ktextbox1);
    press(field, Qt::Key_Return);
    // Clicking again puts the focus back in the box, so the PgDn step does not depend on where
    // Enter left it. One save from each key makes 2.
    clickOn(field->A_ktextbox1);
    press(field, Qt::Key_PageDown);
    EXPECT_EQ(form_->ran.count(QStringLiteral("rogzit")), 2);
}

TEST_F(DictionaryControls, DateFieldKeepsItsLimitsAndSpaceGivesToday)
{
    // Fixes today at 1 March 2026, so the limits below do not move with the real date.
    TestClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
    auto *date = form_->add(new a_kdate, "");
    date->A_ktextbox1->setControlSource(QStringLiteral("t.datum"));
    date->a_spinnerdate->setEnabled(true);
    open();
    const Date today = Date::fromYmd(2026, 3, 1);

    clickOn(date->A_ktextbox1);
    press(date, Qt::Key_Space);
    EXPECT_EQ(form_->buffer->value(QStringLiteral("datum"))->toDate(), today);

    // One day past the limit: 731 days after 1 March 2026 is 1 March 2028, and the value must come
    // back as 29 February 2028, day 730.
    date->setDate(Date::fromJulianDay(today.julianDay() + 731));
    clickOn(date->A_ktextbox1);
    press(date, Qt::Key_Tab);
    const Date max = Date::fromJulianDay(today.julianDay() + 730);
    EXPECT_EQ(form_->buffer->value(QStringLiteral("datum"))->toDate(), max);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages().first(), QStringLiteral("A dátum legfeljebb ") + max.toString() + QStringLiteral(" lehet!"));
    EXPECT_EQ(ui_.calls().last().style, msgbox::IconExclamation);

    // A quarter of the height down falls in the upper half of the spinner. The date is already at
    // the limit, so the step changes nothing but adds a second message.
    clickAt(date->a_spinnerdate, QPoint(date->a_spinnerdate->width() / 2, date->a_spinnerdate->height() / 4));  // the up arrow
    EXPECT_EQ(form_->buffer->value(QStringLiteral("datum"))->toDate(), max) << "the spinner stops at the limit";
    EXPECT_EQ(messages().size(), 2);
}

TEST_F(DictionaryControls, DateFieldCalendarWritesThePickedDate)
{
    TestClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
    auto *date = form_->add(new a_kdate, "");
    date->A_ktextbox1->setControlSource(QStringLiteral("t.datum"));
    open();
    clickOn(date->A_ktextbox1, true);
    ASSERT_TRUE(date->Olecontrol1->isVisible()) << "a double click opens the calendar";
    EXPECT_EQ(date->Olecontrol1->selectedDate(), QDate(2026, 3, 1)) << "on today for an empty date";
    date->Olecontrol1->setSelectedDate(QDate(2026, 3, 5));
    // Esc closes the calendar without discarding the pick: 5 March must be in the buffer
    // afterwards.
    press(date->Olecontrol1, Qt::Key_Escape);
    ASSERT_TRUE(test::processEventsUntil([&] { return !date->Olecontrol1->isVisible(); }));
    EXPECT_EQ(form_->buffer->value(QStringLiteral("datum"))->toDate(), Date::fromYmd(2026, 3, 5));
}

}  // namespace
}  // namespace tav
