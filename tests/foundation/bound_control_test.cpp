/*
 * Follows values both ways between controls and the current row of a set. A control source such as
 * "t.nev" names a set in a data scope and a field of it; refreshBoundControls copies the row into
 * the controls, and leaving a control, Enter, a click or a choice writes back. Moving the pointer
 * or replacing a value does not by itself count as shown: the tests refresh first and then look at
 * the controls. Refused input is checked from three sides: the row, the control and the message
 * collected in ui_.
 */
#include "form_fixture.h"
#include "foundation/a_date.h"
#include "foundation/a_form.h"
#include "foundation/base_controls.h"
#include "foundation/combo_box.h"
#include "platform/rows/data_scope.h"

#include <QTest>

namespace tav {
namespace {

using BoundControls = testing::FormTest;

// Types `text` into `w` key by key, accented letters included.
void typeText(QWidget *w, const QString &text)
{
    // The key code is the capital letter's code point, while the event's text carries the
    // character itself, and text controls insert that text. For "á" the key is 0xC1 and the text
    // "á". No Shift is sent, even for capitals.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key(ch.toUpper().unicode()), QString(ch), Qt::NoModifier);
}

// A form with one control of each bound kind over the one-row set `t` of
// its scope, shown so that clicks land on the controls.
class bound_form : public a_form {
public:
    bound_form()
    {
        // After the type come the width and, for numbers, the decimals. They shape what the tests
        // expect: hitel has 2 decimals, so 1500.5 shows as "1500.50", and nev is padded with
        // blanks to 20.
        const FieldList fields = {
            {QStringLiteral("nev"), Type::Character, 20},      {QStringLiteral("hitel"), Type::Numeric, 12, 2},
            {QStringLiteral("db"), Type::Integer, 4},          {QStringLiteral("kelt"), Type::Date, 8},
            {QStringLiteral("aktiv"), Type::Logical, 1},       {QStringLiteral("jelzo"), Type::Numeric, 1, 0},
            {QStringLiteral("megj"), Type::Memo, 4},           {QStringLiteral("fizmod"), Type::Character, 10},
            {QStringLiteral("mikor"), Type::DateTime, 8},
        };
        buffer = dataScope().create(QStringLiteral("t"), fields);
        // Values stand in the order of the field list. The new row becomes the current one, so the
        // first refresh shows it without a move of the pointer.
        buffer->append({Value::character(QStringLiteral("Kovács Anna")), Value::number(*Decimal::parse("1500.5")),
                        Value::integer(7), Value::date(Date::fromYmd(2026, 3, 1)), Value::logical(true),
                        Value::number(0), Value::memo(QStringLiteral("első\nmásodik")),
                        Value::character(QStringLiteral("Átutalás")), Value::dateTime(DateTime())});
        nev = add(new a_textbox(this), "t.nev", 10);
        hitel = add(new a_textbox(this), "t.hitel", 40);
        // Written in capitals on purpose of the check: set and field names in a source match
        // regardless of case.
        spinner = add(new a_spinner(this), "T.DB", 70);
        kelt = add(new a_date(this), "t.kelt", 100);
        aktiv = add(new a_check(QStringLiteral("Aktív"), this), "t.aktiv", 130);
        jelzo = add(new a_check(QStringLiteral("Jelző"), this), "t.jelzo", 160);
        megj = add(new a_editbox(this), "t.megj", 190);
        fizmod = add(new a_combo(this), "t.fizmod", 250);
        // The list has to be filled before the first refresh, which picks the entry equal to the
        // field's text. The field is 10 wide, so the 8 letters of "Átutalás" are matched without
        // its two trailing blanks.
        fizmod->setValueList({QStringLiteral("Készpénz"), QStringLiteral("Átutalás"), QStringLiteral("Kártya")});
        mikor = add(new a_textbox(this), "t.mikor", 280);
        resize(320, 320);
    }
    template <class Control>
    Control *add(Control *control, const char *source, int top)
    {
        control->setControlSource(QString::fromLatin1(source));
        control->setGeometry(10, top, 200, 24);
        return control;
    }
    std::shared_ptr<ResultSet> buffer;
    a_textbox *nev, *hitel, *mikor;
    a_spinner *spinner;
    a_date *kelt;
    a_check *aktiv, *jelzo;
    a_editbox *megj;
    a_combo *fizmod;
};

// Gives each test a fresh form on screen with its row loaded. The form is destroyed before the
// members of the base fixture.
class BoundForm : public BoundControls {
protected:
    void SetUp() override
    {
        BoundControls::SetUp();
        form.reset(a_form::create(new bound_form));
        form->show();
        // Focus and clicks need a window that is really on screen. If it does not appear in time,
        // the fatal failure keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        // The controls do not show the row until this first refresh.
        refreshBoundControls(form.get());
    }
    // Clicks into `w`, selects its text and types `text`, then leaves it with Tab.
    void retype(QWidget *w, const QString &text)
    {
        // The click gives the box the focus, selecting everything makes the typing replace the old
        // text, and Tab takes the focus away, which triggers the write into the row.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, w->height() / 2));
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        typeText(w, text);
        QTest::keyClick(w, Qt::Key_Tab);
    }
    // The name must be a field of the set, since the result is dereferenced at once. The value is
    // returned as a copy and keeps its content when the row changes later.
    Value field(const char *name) const { return *form->buffer->value(QString::fromLatin1(name)); }
    std::unique_ptr<bound_form> form;
};

TEST_F(BoundForm, RefreshShowsEachTypeOfTheCurrentRow)
{
    EXPECT_EQ(form->nev->text(), QStringLiteral("Kovács Anna")) << "trailing blanks of the field are not shown";
    EXPECT_EQ(form->hitel->text(), QStringLiteral("1500.50")) << "the field's decimals";
    EXPECT_EQ(form->spinner->value(), 7);
    EXPECT_EQ(form->kelt->value(), Date::fromYmd(2026, 3, 1));
    EXPECT_TRUE(form->aktiv->isChecked());
    EXPECT_FALSE(form->jelzo->isChecked());
    EXPECT_EQ(form->megj->toPlainText(), QStringLiteral("első\nmásodik"));
    EXPECT_EQ(form->fizmod->currentText(), QStringLiteral("Átutalás"));
    EXPECT_EQ(form->mikor->text(), QString()) << "the empty date-time shows as nothing";

    // At the end of the set every control shows its field's blank.
    form->buffer->goBottom();
    // One step beyond the last row leaves no current row.
    form->buffer->skip();
    refreshBoundControls(form.get());
    EXPECT_EQ(form->nev->text(), QString());
    EXPECT_EQ(form->hitel->text(), QStringLiteral("0.00"));
    EXPECT_TRUE(form->kelt->value().isEmpty());
    EXPECT_FALSE(form->aktiv->isChecked());
}

TEST_F(BoundForm, ARefreshShowsTheRowHoweverTheBoxWasLeft)
{
    QLineEdit *box = form->nev;
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    // Typed and not committed.
    QTest::keyClick(box, Qt::Key_End);
    typeText(box, QStringLiteral("x"));
    // The refresh wins over typing that has not been committed: the "x" disappears and the row is
    // not changed.
    refreshBoundControls(form.get());
    EXPECT_EQ(box->text(), QStringLiteral("Kovács Anna"));
    // Typed and taken back: the same text, yet nothing of the typing is left to undo.
    QTest::keyClick(box, Qt::Key_End);
    typeText(box, QStringLiteral("x"));
    QTest::keyClick(box, Qt::Key_Backspace);
    refreshBoundControls(form.get());
    // The text already equalled the row's before the refresh, so a refresh that skipped equal
    // texts would keep the undo history, and this key would bring the "x" back.
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box->text(), QStringLiteral("Kovács Anna"));
    // Selected: the selection goes and the start of the text shows.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    refreshBoundControls(form.get());
    EXPECT_FALSE(box->hasSelectedText());
    // QLineEdit leaves the cursor at the end after setText, so the refresh has to move it to the
    // start itself.
    EXPECT_EQ(box->cursorPosition(), 0);
    // A new value of the row.
    form->buffer->replace(QStringLiteral("nev"), Value::character(QStringLiteral("Szabó Péter")));
    refreshBoundControls(form.get());
    EXPECT_EQ(box->text(), QStringLiteral("Szabó Péter"));
}

TEST_F(BoundForm, LeavingAControlWritesTheTypedValueIntoTheRow)
{
    retype(form->nev, QStringLiteral("Szabó Péter"));
    // The stored value fills the field's width: 11 letters and blanks of the name plus 9 blanks of
    // padding.
    EXPECT_EQ(field("nev"), Value::character(QStringLiteral("Szabó Péter").leftJustified(20)));
    // Input may have a blank between thousands and a decimal comma.
    retype(form->hitel, QStringLiteral("2 500,756"));
    EXPECT_EQ(field("hitel").toDecimal().toString(2), QStringLiteral("2500.76")) << "rounded to the field";
    retype(form->spinner, QStringLiteral("12"));
    EXPECT_EQ(field("db").toInt(), 12);
    // The date control is typed into through its inner text box, here as eight digits: year,
    // month, day.
    retype(form->kelt->A_TEXTBOX1, QStringLiteral("20261224"));
    EXPECT_EQ(field("kelt"), Value::date(Date::fromYmd(2026, 12, 24)));
    retype(form->mikor, QStringLiteral("2026.05.04"));
    EXPECT_EQ(field("mikor").toDateTime().date(), Date::fromYmd(2026, 5, 4)) << "a date alone is midnight";

    QTest::mouseClick(form->megj, Qt::LeftButton);
    // Ctrl+End goes to the end of the whole text, so the typing lands after the second line. The
    // box is then left by a click elsewhere, because Qt's multi-line editors take Tab as text by
    // default.
    QTest::keyClick(form->megj, Qt::Key_End, Qt::ControlModifier);
    typeText(form->megj, QStringLiteral(" sor"));
    QTest::mouseClick(form->nev, Qt::LeftButton);
    EXPECT_EQ(field("megj").text(), QStringLiteral("első\nmásodik sor"));
}

TEST_F(BoundForm, EnterCommitsWithoutLeaving)
{
    QTest::mouseClick(form->nev, Qt::LeftButton);
    QTest::keyClick(form->nev, Qt::Key_A, Qt::ControlModifier);
    typeText(form->nev, QStringLiteral("Kiss"));
    // No Tab follows, so the write can only come from Enter.
    QTest::keyClick(form->nev, Qt::Key_Return);
    EXPECT_EQ(field("nev").text().trimmed(), QStringLiteral("Kiss"));
}

TEST_F(BoundForm, ClicksOnCheckBoxesAndChoicesInTheComboBoxCommitAtOnce)
{
    // Aimed at the box at the left edge. The control is 200 wide, and its centre may lie beyond
    // the caption, where a check box ignores clicks.
    QTest::mouseClick(form->aktiv, Qt::LeftButton, {}, QPoint(8, form->aktiv->height() / 2));
    EXPECT_EQ(field("aktiv"), Value::logical(false));
    QTest::mouseClick(form->jelzo, Qt::LeftButton, {}, QPoint(8, form->jelzo->height() / 2));
    EXPECT_EQ(field("jelzo").toInt(), 1) << "a number field takes 1 and 0";

    QTest::mouseClick(form->fizmod, Qt::LeftButton);  // opens the list
    // While the list is open the focus is in its popup, so Escape goes there. Home then reaches
    // the closed combo box and picks the first entry, which must be written without leaving the
    // control.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::keyClick(form->fizmod, Qt::Key_Home);
    EXPECT_EQ(field("fizmod").text().trimmed(), QStringLiteral("Készpénz"));
}

TEST_F(BoundForm, AValueThatDoesNotFitIsRefusedAndTheRowKeepsItsValue)
{
    // For the date, control is the inner text box that receives the keys, while field names the
    // column of the row.
    struct Case {
        QWidget *control;
        const char *typed;
        const char *field;
        const char *message;
    };
    const Case cases[] = {
        {form->hitel, "12x", "hitel", "Hibás érték a(z) hitel mezőben!"},
        {form->kelt->A_TEXTBOX1, "20261399", "kelt", "Hibás érték a(z) kelt mezőben!"},
    };
    for (const Case &c : cases) {
        const Value before = field(c.field);
        // Cleared in each round, so that exactly one message can be demanded for each refused
        // value: a stray letter in "12x", month 13 in "20261399".
        ui_.clear();
        retype(c.control, QString::fromUtf8(c.typed));
        EXPECT_EQ(field(c.field), before) << c.typed;
        ASSERT_EQ(ui_.messages().size(), 1) << c.typed;
        EXPECT_TRUE(ui_.messages().first().startsWith(QString::fromUtf8(c.message))) << ui_.messages().first().toStdString();
    }
    EXPECT_EQ(form->hitel->text(), QStringLiteral("1500.50")) << "the control shows the row's value again";

    // With no current row there is nothing to write into.
    form->buffer->goBottom();
    form->buffer->skip();
    refreshBoundControls(form.get());
    ui_.clear();
    // The text itself would fit; it is refused for want of a row, with a different message, and
    // the box goes back to blank.
    retype(form->nev, QStringLiteral("Senki"));
    ASSERT_EQ(ui_.messages().size(), 1);
    EXPECT_TRUE(ui_.messages().first().startsWith(QStringLiteral("Nem írható a(z) nev mező")));
    EXPECT_EQ(form->nev->text(), QString());
}

TEST_F(BoundControls, ASourceThatIsNotOpenLeavesTheControlAlone)
{
    auto form = std::unique_ptr<a_form>(a_form::create(new a_form));
    auto *box = new a_textbox(form.get());
    box->setText(QStringLiteral("kézzel"));
    box->setControlSource(QStringLiteral("vevo.nev"));
    // No set called vevo exists in the form's scope. The refresh reports false and keeps the text,
    // while the commit below reports true, so a missing set does not count as a refused value.
    EXPECT_FALSE(box->refreshFromSource());
    EXPECT_EQ(box->text(), QStringLiteral("kézzel"));
    EXPECT_TRUE(box->commitToSource()) << "nothing to write into";

    // A scope given with the source wins over the host's.
    auto other = std::make_shared<DataScope>();
    // The returned pointer is dropped after the append; the scope keeps the set alive for the
    // refresh below.
    other->create(QStringLiteral("vevo"), {{QStringLiteral("nev"), Type::Character, 10}})
        ->append({Value::character(QStringLiteral("Máshol"))});
    box->setControlSource(QStringLiteral("vevo.nev"), other);
    EXPECT_TRUE(box->refreshFromSource());
    EXPECT_EQ(box->text(), QStringLiteral("Máshol"));
}

}  // namespace
}  // namespace tav
