/*
 * Checks how the inputs of a form follow the dictionary and the edit mode, and how they are
 * validated before a save. A panel form extends the fixture's goods form with look-ups, a date,
 * pages, a container and a value list, so that nested inputs are covered too. The tests write
 * dictionary settings first and open the form afterwards, because the settings are expected to be
 * in place once it is open. They then set a mode, call set_enable or before_insert, and compare
 * widget states, messages, colours and the error log.
 */
#include "termek_fixture.h"
#include "entry/a_comker.h"
#include "entry/a_kdate.h"
#include "entry/a_keditbox.h"
#include "entry/a_ker.h"
#include "entry/entry_host.h"
#include "foundation/errors.h"
#include "foundation/nuse.h"
#include "foundation/widget_properties.h"
#include "platform/table/local_table.h"

#include <QTabWidget>
#include <functional>

namespace tav {
namespace {

// The goods form with every kind of input the editing steps treat apart:
// a read-only box, an edit box, two look-ups, a date, a page frame of six
// pages, a plain container and a value-list box.
class panel_form : public test::termek_form {
public:
    panel_form(const FormArguments &arguments, QWidget *parent) : termek_form(arguments, parent)
    {
        resize(700, 600);
        // The number links an input to its caption: A_ktextbox5 goes with A_label5, and likewise
        // A_kdate13 with A_label13. The caption is what a message about an unfilled input shows,
        // as with Kelte for the date.
        fixed = add(new a_ktextbox(this), 5, "t.megj", "Megjegyzés");
        fixed->setReadOnly(true);
        leiras = add(new a_keditbox(this), 6, "t.leiras", "Leírás");
        lookup5 = new a_ker(this);
        lookup5->setObjectName(QStringLiteral("A_ker7"));
        lookup5->ker_type = 5;
        lookup5->A_ktextbox1->setControlSource(QStringLiteral("t.partnerid"));
        // Keeps the default ker_type and has no control source, so it serves as the counterpart to
        // lookup5 in the tests on visibility and on read-only boxes.
        lookup3 = new a_ker(this);
        lookup3->setObjectName(QStringLiteral("A_ker8"));
        kelt = new a_kdate(this);
        kelt->setObjectName(QStringLiteral("A_kdate13"));
        kelt->A_ktextbox1->setControlSource(QStringLiteral("t.kelt"));
        auto *dateLabel = new QLabel(QStringLiteral("Kelte"), this);
        dateLabel->setObjectName(QStringLiteral("A_label13"));
        pages = new QTabWidget(this);
        pages->setGeometry(300, 40, 380, 200);
        for (int i = 1; i <= 6; ++i)
            pages->addTab(new QWidget, QStringLiteral("Lap %1").arg(i));
        // The widget index counts from 0, so widget(1) is page 2 and widget(5) is page 6. Neither
        // is the page shown at first, which lets the tests reach inputs on pages that were never
        // opened.
        onPage2 = addTo(pages->widget(1), new a_ktextbox, 9, "t.lap2", "Második lapon");
        onPage6 = addTo(pages->widget(5), new a_ktextbox, 10, "t.lap6", "Hatodik lapon");
        box = new a_container(this);
        box->setGeometry(300, 260, 380, 60);
        inBox = addTo(box, new a_ktextbox, 11, "t.doboz", "Dobozban");
        values = new a_comker(this);
        values->setObjectName(QStringLiteral("A_comker12"));
        values->setGeometry(300, 340, 200, 24);
        values->A_ktextbox1->setControlSource(QStringLiteral("t.esemeny"));
        auto *label = new QLabel(QStringLiteral("Esemény"), this);
        label->setObjectName(QStringLiteral("A_label12"));
    }
    // Places an input and its label on the same parent under matching numbers, and returns the
    // input so that it can be stored in one step. The fixed position does no harm because each
    // parent receives only one input this way.
    template <class Input>
    Input *addTo(QWidget *parent, Input *input, int n, const char *source, const char *caption)
    {
        input->setParent(parent);
        input->setObjectName(QStringLiteral("A_ktextbox%1").arg(n));
        input->setControlSource(QString::fromLatin1(source));
        input->setGeometry(120, 10, 100, 24);
        auto *label = new QLabel(QString::fromUtf8(caption), parent);
        label->setObjectName(QStringLiteral("A_label%1").arg(n));
        return input;
    }
    // These pointers do not own anything; the widgets are deleted through their Qt parents
    // together with the form.
    a_ktextbox *fixed;
    a_keditbox *leiras;
    a_ker *lookup5;
    a_ker *lookup3;
    a_kdate *kelt;
    QTabWidget *pages;
    a_ktextbox *onPage2;
    a_ktextbox *onPage6;
    a_container *box;
    a_ktextbox *inBox;
    a_comker *values;
};

using TermekInputs = test::TermekFormTest;

TEST_F(TermekInputs, InputsAreEnabledByTheirKindAndTheEditState)
{
    setDictionary("kod", "kezelfunk", QStringLiteral("AJ"));
    const auto form = open<panel_form>();
    ASSERT_TRUE(form);
    // Expected state in the modes N, U, D and M ('Y' enabled or shown); each
    // edit starts from browsing.
    struct Row {
        const char *what;
        QWidget *control;
        const char *enabled;
        const char *visible;  // nullptr: not checked
    };
    // Each string has one character per mode in the order N, U, D, M. For example -YY- for kod
    // means disabled while browsing, enabled for a new row and a copy, and left disabled in a
    // modification.
    const Row rows[] = {
        {"text box", form->nev, "-YYY", nullptr},
        {"read-only text box", form->fixed, "----", nullptr},
        {"J code keeps its browsing state while modifying", form->kod, "-YY-", nullptr},
        {"edit box", form->leiras, "-YYY", nullptr},
        {"check box", form->aktiv, "-YYY", nullptr},
        {"look-up button of ker_type 5", form->lookup5->a_kerbtn, "-YYY", "-YYY"},
        {"look-up button of another type", form->lookup3->a_kerbtn, "-YYY", "YYYY"},
        {"look-up name box (read-only)", form->lookup3->A_textbox1, "----", nullptr},
        {"date spinner", form->kelt->a_spinnerdate, "-YYY", "-YYY"},
        {"date box", form->kelt->A_ktextbox1, "-YYY", nullptr},
        {"input on page 2", form->onPage2, "-YYY", nullptr},
        {"input on page 6", form->onPage6, "-YYY", nullptr},
        {"input in a container", form->inBox, "-YYY", nullptr},
        {"value-list combo", form->values->A_combo1, "-YYY", nullptr},
    };
    const char *modes[] = {"N", "U", "D", "M"};
    for (int m = 0; m < 4; ++m) {
        // Goes back to browsing before each mode because an input with the J flag is left alone in
        // M. Coming straight from D, kod would still be enabled and the last column would fail.
        form->set_editmode(QStringLiteral("N"));
        form->set_enable();
        form->set_editmode(QLatin1String(modes[m]));
        form->set_enable();
        for (const Row &r : rows) {
            EXPECT_EQ(r.control->isEnabled(), r.enabled[m] == 'Y') << r.what << " in " << modes[m];
            if (r.visible) {
                // isHidden reports the control's own state, whereas isVisible would also be false
                // whenever a parent is not shown.
                EXPECT_EQ(!r.control->isHidden(), r.visible[m] == 'Y') << r.what << " in " << modes[m];
            }
        }
        EXPECT_EQ(form->pages->focusPolicy(), m == 0 ? Qt::NoFocus : Qt::TabFocus) << "the page frame in " << modes[m];
    }
}

TEST_F(TermekInputs, TheDictionarySetsMasksFlagsReadOnlyAndHiddenInputsAndTheLastOne)
{
    // The surrounding blanks are deliberate: the mask has to arrive trimmed, as !!99.
    setDictionary("kod", "picturepar", QStringLiteral(" !!99 "));
    setDictionary("kod", "kezelfunk", QStringLiteral("AJ"));
    // The flags act one by one: the - hides nev even though K stands beside it.
    setDictionary("nev", "kezelfunk", QStringLiteral("K-"));
    setDictionary("ar", "kezelfunk", QStringLiteral("N"));
    setDictionary("aktiv", "kezelfunk", QStringLiteral("N"));
    const auto form = open();
    ASSERT_TRUE(form);
    EXPECT_EQ(widgetProperty(form->kod, QStringLiteral("InputMask"))->text(), QStringLiteral("!!99"));
    EXPECT_FALSE(form->kod->inputMask().isEmpty());
    EXPECT_EQ(form->kod->kezelfunk, QStringLiteral("AJ"));
    EXPECT_TRUE(form->nev->isHidden());
    EXPECT_FALSE(form->kod->isHidden());
    EXPECT_TRUE(form->ar->isReadOnly());
    EXPECT_FALSE(form->kod->isReadOnly());
    EXPECT_TRUE(form->aktiv->isReadOnly());
    // ar has become read-only, yet it is still expected as the last input.
    EXPECT_EQ(form->last_object, tab_index(form->ar)) << "the last text box counts before its N flag applies";
    EXPECT_GT(tab_index(form->ar), tab_index(form->nev));
}

TEST_F(TermekInputs, ContainersAndPagesTakeTheirInputsSettings)
{
    setDictionary("partnerid", "kezelfunk", QStringLiteral("N"));
    // Each line becomes an item and the blank line is dropped, so four lines give three items
    // joined by commas.
    setDictionary("esemeny", "ertekmezo", QStringLiteral("Javít\nTöröl\n\nÚj tétel"));
    setDictionary("lap2", "kezelfunk", QStringLiteral("K"));
    setDictionary("doboz", "kezelfunk", QStringLiteral("-"));
    const auto form = open<panel_form>();
    ASSERT_TRUE(form);
    // The dictionary names partnerid, the field of A_ktextbox1, but the effect is looked for in
    // the neighbouring A_ktextbox2. The second look-up has no bound field and must stay editable.
    EXPECT_TRUE(form->lookup5->A_ktextbox2->isReadOnly()) << "the id box's N makes the code box read-only";
    EXPECT_FALSE(form->lookup3->A_ktextbox2->isReadOnly());
    EXPECT_EQ(form->values->valueList(), QStringLiteral("Javít,Töröl,Új tétel"));
    EXPECT_EQ(form->values->A_combo1->count(), 3);
    EXPECT_EQ(form->onPage2->kezelfunk, QStringLiteral("K"));
    EXPECT_TRUE(form->inBox->isHidden());
}

TEST_F(TermekInputs, EveryInputMustPassItsRulesBeforeASave)
{
    setDictionary("kod", "kezelfunk", QStringLiteral("A"));
    setDictionary("aktiv", "kezelfunk", QStringLiteral("K"));
    // The first line is the condition and the second sets an error text. For a price of -5 the
    // save has to be refused, with no message box expected.
    setDictionary("ar", "validpar", QStringLiteral("t.ar >= 0\n_hiba = 'Negatív ár!'"));
    // megj belongs to the read-only box, so this K must not stop a save even though nothing below
    // fills the field.
    setDictionary("megj", "kezelfunk", QStringLiteral("K"));
    setDictionary("lap2", "kezelfunk", QStringLiteral("K"));
    setDictionary("doboz", "kezelfunk", QStringLiteral("K"));
    setDictionary("kelt", "kezelfunk", QStringLiteral("K"));
    // A valid code is the first letter of an item, such as T for Töröl. X, a comma and the v
    // inside Javít must therefore all fail.
    setDictionary("esemeny", "ertekmezo", QStringLiteral("Javít\nTöröl\nÚj tétel"));
    using Setting = std::function<void(panel_form &)>;
    const auto set = [](const char *field, const Value &value) -> Setting {
        return [=](panel_form &form) { form.t()->replace(QString::fromLatin1(field), value); };
    };
    // Only the list position and the mode change here; the row buffer keeps the values written
    // earlier. That is how the same code can be tried as a change to row 1 and to row 2.
    const auto modifying = [](int recno) -> Setting {
        return [=](panel_form &form) {
            form.list()->go(recno);
            form.set_editmode(QStringLiteral("M"));
        };
    };
    const auto then = [](Setting a, Setting b) -> Setting { return [=](panel_form &form) { a(form); b(form); }; };
    const Value blank = Value::character(QString());
    struct Case {
        const char *title;
        Setting change;
        bool passes;
        QStringList messages;
    };
    const QString taken = QStringLiteral("Van már ilyen azonosító!\nKód: 000002");
    // The code 000002 belongs to row 2, so it is refused for a new row, a copy and a change of row
    // 1, but accepted when row 2 itself is changed. The last case shows that checking goes on
    // after the first failure and reports both inputs in order.
    const Case cases[] = {
        {"every input filled in; the read-only required one is never checked", {}, true, {}},
        {"an empty required text", set("nev", blank), false, {QStringLiteral("Hiányos kitöltés:Megnevezés")}},
        {"an unchecked required check box", set("aktiv", Value::logical(false)), false, {QStringLiteral("Hiányos kitöltés:Aktív")}},
        {"another row's code in a new row", set("kod", Value::character(QStringLiteral("000002"))), false, {taken}},
        {"another row's code in a copy",
         then(set("kod", Value::character(QStringLiteral("000002"))), [](panel_form &f) { f.set_editmode(QStringLiteral("D")); }),
         false, {taken}},
        {"another row's code in a modification", then(set("kod", Value::character(QStringLiteral("000002"))), modifying(1)),
         false, {taken}},
        {"the row's own code in a modification", then(set("kod", Value::character(QStringLiteral("000002"))), modifying(2)),
         true, {}},
        {"a false validity line", set("ar", Value::number(-5)), false, {}},
        {"an empty required input on a page never opened", set("lap2", blank), false,
         {QStringLiteral("Hiányos kitöltés:Második lapon")}},
        {"an empty required date, named by its box's label", set("kelt", Value::date(Date())), false,
         {QStringLiteral("Hiányos kitöltés:Kelte")}},
        {"an empty required input in a plain container", set("doboz", blank), false, {QStringLiteral("Hiányos kitöltés:Dobozban")}},
        {"a code that is no item of the value list", set("esemeny", Value::character(QStringLiteral("X"))), false, {}},
        {"a comma in a value-list code", set("esemeny", Value::character(QStringLiteral(","))), false, {}},
        {"a letter inside an item", set("esemeny", Value::character(QStringLiteral("v"))), false, {}},
        {"two failing inputs", then(set("nev", blank), set("doboz", blank)), false,
         {QStringLiteral("Hiányos kitöltés:Megnevezés"), QStringLiteral("Hiányos kitöltés:Dobozban")}},
    };
    for (const Case &c : cases) {
        const auto form = open<panel_form>();
        ASSERT_TRUE(form);
        form->set_editmode(QStringLiteral("U"));
        // Gives these fields valid values, with the free code 000009, so that a failure can come
        // only from the change under test. nev and aktiv are not listed because setting the mode
        // alone leaves the opened row's values in the buffer.
        for (const auto &[field, value] : std::initializer_list<std::pair<const char *, Value>>{
                 {"kod", Value::character(QStringLiteral("000009"))}, {"ar", Value::number(5)},
                 {"lap2", Value::character(QStringLiteral("x"))}, {"doboz", Value::character(QStringLiteral("y"))},
                 {"esemeny", Value::character(QStringLiteral("T"))}, {"kelt", Value::date(Date::fromYmd(2026, 5, 6))}})
            form->t()->replace(QString::fromLatin1(field), value);
        // The first case has no change, and calling an empty std::function would throw.
        if (c.change)
            c.change(*form);
        // The values were written to the buffer directly, so the inputs have to be brought up to
        // date before they are checked.
        refreshBoundControls(form.get());
        ui_.clear();
        const int current = form->list()->recno();
        EXPECT_EQ(form->before_insert(), c.passes) << c.title;
        EXPECT_EQ(ui_.messages(), c.messages) << c.title;
        // Looking for another row with the same code must not move the list off its current row.
        EXPECT_EQ(form->list()->recno(), current) << c.title;
    }
}

TEST_F(TermekInputs, AFailingTextBoxIsPaintedAndABrokenRuleIsLogged)
{
    // This line cannot be compiled, which has to count as a failure of ar rather than as a rule
    // without effect.
    setDictionary("ar", "validpar", QStringLiteral("t.ar >>> 0"));
    const auto form = open();
    ASSERT_TRUE(form);
    form->set_editmode(QStringLiteral("M"));
    form->t()->replace(QStringLiteral("nev"), Value::character(QString()));
    refreshBoundControls(form.get());
    EXPECT_FALSE(form->before_insert());
    const QPalette palette = form->nev->palette();
    // The colours are read from the Active group, since a palette can hold different ones for
    // inactive and disabled widgets.
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Base), QColor(255, 0, 0));
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Text), QColor(255, 255, 255));
    EXPECT_EQ(form->ar->palette().color(QPalette::Active, QPalette::Base), QColor(255, 0, 0))
        << "a rule that cannot be evaluated fails its input";
    EXPECT_NE(form->kod->palette().color(QPalette::Active, QPalette::Base), QColor(255, 0, 0));
    EXPECT_EQ(ui_.messages(), QStringList{QStringLiteral("Hiányos kitöltés:Megnevezés")}) << "the broken rule says nothing";

    const TableOpenResult log = LocalTable::open(localTablePath(QString::fromLatin1(kErrorLogName)));
    ASSERT_TRUE(log.ok());
    ResultSet rows(QStringLiteral("errors"), log.store);
    // Only the broken rule is logged. The empty nev is an ordinary user mistake and leaves no
    // record.
    ASSERT_EQ(rows.recCount(), 1);
    rows.goTop();
    EXPECT_TRUE(rows.value(QStringLiteral("e_message"))->text().startsWith(QStringLiteral("ar: t.ar >>> 0\n")));
    EXPECT_EQ(rows.value(QStringLiteral("e_proc"))->text().trimmed(), QStringLiteral("before_insert"));
}

}  // namespace
}  // namespace tav
