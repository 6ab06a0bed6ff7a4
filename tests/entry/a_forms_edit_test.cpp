/*
 * Checks how an edit on a data-entry form begins: who may start it, what the new row holds and
 * what an undo brings back. The tests fill the dictionary and hot-key tables by SQL, open a form,
 * then start an insert, a copy or a change by a direct call or a pressed key. They read the
 * outcome from the edit mode, the row buffer behind the inputs, the recorded messages and the
 * error log. User data, tables and messages outlive a single case, so the loops open a new form,
 * undo the edit or clear what the case before left behind.
 */
#include "../foundation/user_input.h"
#include "termek_fixture.h"
#include "entry/entry_members.h"
#include "foundation/errors.h"
#include "foundation/nuse.h"
#include "foundation/widget_properties.h"
#include "platform/state/clock.h"
#include "platform/table/local_table.h"

#include <QTest>
#include <functional>

namespace tav {
namespace {

using TermekEdit = test::TermekFormTest;
using test::termek_form;

using Operation = bool (a_forms::*)();

TEST_F(TermekEdit, TheRightsCharacterDecidesWhichEditStartsForEveryUser)
{
    const QString insertRefused = QStringLiteral("Nincs joga az új tétel felviteléhez!");
    const QString modifyRefused = QStringLiteral("Nincs joga a módosításhoz!");
    struct Case {
        int rights_code;
        char16_t rights;  // the character at the form's position
        Operation operation;
        bool started;
        const char *mode;
        QString message;
    };
    // Bit 1 (0x02) allows new rows and copies, bit 2 (0x04) allows changes: 0x03 starts insert_row
    // but not modify_row, and 0x05 starts modify_row. The digit '1' is 0x31 and has neither bit,
    // so both operations are refused. With rights_code 0 the character is not consulted, and even
    // 0x00 lets the edit start.
    const Case cases[] = {
        {1, 0x01, &a_forms::insert_row, false, "N", insertRefused},
        {1, 0x03, &a_forms::insert_row, true, "U", {}},
        {1, 0x01, &a_forms::duplicate_row, false, "N", insertRefused},
        {1, 0x03, &a_forms::duplicate_row, true, "D", {}},
        {1, 0x03, &a_forms::modify_row, false, "N", modifyRefused},
        {1, 0x05, &a_forms::modify_row, true, "M", {}},
        {1, u'1', &a_forms::insert_row, false, "N", insertRefused},  // bits 0, 4 and 5
        {1, u'1', &a_forms::modify_row, false, "N", modifyRefused},
        {2, 0x1F, &a_forms::insert_row, false, "N", insertRefused},  // no character at position 2
        {0, 0x00, &a_forms::insert_row, true, "U", {}},
        {0, 0x00, &a_forms::modify_row, true, "M", {}},
    };
    ASSERT_EQ(publicVariables().useridm, 1) << "the administrator has no exemption";
    for (const Case &c : cases) {
        // A new form for each case begins in mode N, so a refusal can be told by the mode still
        // being N afterwards.
        const auto form = open();
        ASSERT_TRUE(form);
        form->rights_code = c.rights_code;
        // The string is one character long, so rights_code 1 finds the character and rights_code 2
        // points past the end. That case must be refused although 0x1F has both bits set.
        publicVariables().fkodjog = QString(1, QChar(c.rights));
        ui_.clear();
        EXPECT_EQ(((*form).*c.operation)(), c.started) << c.rights_code << ' ' << int(c.rights);
        EXPECT_EQ(form->editmode(), QLatin1String(c.mode));
        EXPECT_EQ(ui_.messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        if (!c.message.isEmpty()) {
            EXPECT_EQ(ui_.calls(ScriptedUiHost::Kind::MessageBox).first().style, 16);
        }
        // A started insert leaves nev empty, and so does a copy, because nev has no D flag in this
        // test. A change keeps the row's own name, as does any refusal.
        EXPECT_EQ(bufferText(*form, "nev"), c.started && c.operation != &a_forms::modify_row ? QString() : QStringLiteral("Alma"))
            << "a refused edit changes nothing";
    }
}

TEST_F(TermekEdit, ANewRowTakesEachFieldsDefaultByItsType)
{
    struct Case {
        const char *type;
        const char *defaultpar;
        Value expected;
    };
    // A C default is plain text unless it begins with &, so Raktár is stored as it stands while
    // &UPPER('ab')+'c' is evaluated to ABc. N, D, T and L defaults may be expressions without the
    // &: LEN('abcd')*2 gives 8. An empty default, or an expression that fails, leaves the empty
    // value of the type. The position in this array is also the number in the field name, so f11
    // and f15 below depend on the order.
    const Case cases[] = {
        {"C", "Raktár", Value::character(QStringLiteral("Raktár"))},
        {"C", "", Value::character(QString())},
        {"C", "&UPPER('ab')+'c'", Value::character(QStringLiteral("ABc"))},
        {"N", "12.5", Value::number(Decimal::fromDouble(12.5))},
        {"N", "", Value::number(0)},
        {"N", "LEN('abcd')*2", Value::number(8)},
        {"D", "2025.01.31", Value::date(Date::fromYmd(2025, 1, 31))},
        {"D", "&DATE()", Value::date(Date::fromYmd(2026, 5, 6))},
        {"D", "GOMONTH(DATE(), 1)", Value::date(Date::fromYmd(2026, 6, 6))},
        {"D", "nem dátum", Value::date(Date())},  // letter first: an expression that fails
        {"T", "DATETIME()", Value::dateTime(DateTime(QDateTime(QDate(2026, 5, 6), QTime(9, 30))))},
        {"L", ".t.", Value::logical(true)},
        {"L", ".F.", Value::logical(false)},
        {"L", "", Value::logical(false)},
        {"L", "EMPTY('')", Value::logical(true)},
        {"C", "&NINCS(1", Value::character(QString())},  // does not compile
    };
    // Fixes the current time so that DATE(), GOMONTH() and DATETIME() have known results. It has
    // to stay in scope until insert_row has evaluated the defaults.
    const TestClock clock(QDateTime(QDate(2026, 5, 6), QTime(9, 30)));
    // Picks a column type for the dictionary's type letter. D and T share datetime, so only the
    // dictionary tells a date from a date with time.
    const auto sqlType = [](const char *type) {
        switch (type[0]) {
        case 'N': return "decimal(12,2)";
        case 'D':
        case 'T': return "datetime";
        case 'L': return "bit";
        default: return "varchar(20)";
        }
    };
    QString columns = QStringLiteral("alapid integer primary key autoincrement, creuser int");
    sql(QStringLiteral("insert into tlt (strunev, fejlec, evfuggo) values ('ALAP', 'ALAP', 0);"
                       "insert into mlt (strunev, field_name, field_type, field_len, kezelfunk) values"
                       " ('ALAP', 'alapid', 'I', 10, 'I'), ('ALAP', 'creuser', 'I', 10, 'N')"));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        columns += QStringLiteral(", f%1 %2").arg(i).arg(QLatin1String(sqlType(cases[i].type)));
        // Quotes inside a default are doubled to survive the SQL literal: LEN('abcd')*2 is sent as
        // LEN(''abcd'')*2. The type and the default go in through one two-argument arg call, which
        // replaces both markers in a single pass, so a percent sign in one text could not be taken
        // for a marker.
        sql(QStringLiteral("insert into mlt (strunev, field_name, field_type, field_len, defaultpar) values"
                           " ('ALAP', 'f%1', '%2', 20, '%3')")
                .arg(i)
                .arg(QLatin1String(cases[i].type), QString::fromUtf8(cases[i].defaultpar).replace(u'\'', QStringLiteral("''"))));
    }
    sql(QStringLiteral("create table alap (%1)").arg(columns));

    auto *form = new a_forms;
    form->s_alias = QStringLiteral("ALAP");
    QList<QWidget *> inputs;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        // Logical fields get a check box and the rest a text box. The form is their parent and
        // deletes them, so the list holds plain pointers that are valid only while the form lives.
        QWidget *input = cases[i].type[0] == 'L' ? static_cast<QWidget *>(new a_kcheck(form)) : new a_ktextbox(form);
        // The list is typed as QWidget, so a cross cast is needed to reach the binding interface
        // that both kinds of input share.
        dynamic_cast<bound_control *>(input)->setControlSource(QStringLiteral("t.f%1").arg(i));
        inputs << input;
    }
    ASSERT_TRUE(a_form::create(form));
    const std::unique_ptr<a_forms> owner(form);
    // A user number other than the usual 1 makes the stamp in creuser recognisable after the
    // insert.
    publicVariables().useridm = 42;
    ASSERT_TRUE(form->insert_row());
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Value got = *form->t()->value(QStringLiteral("f%1").arg(i));
        // Text is trimmed before it is compared, so padding does not matter. Other types go
        // through compare, where anything but Equal counts as a mismatch.
        const bool same = got.isText() ? got.text().trimmed() == cases[i].expected.text()
                                       : compare(got, cases[i].expected) == Ordering::Equal;
        EXPECT_TRUE(same) << cases[i].type << " '" << cases[i].defaultpar << "' gave " << got.toDisplayString().toStdString();
    }
    EXPECT_EQ(form->t()->value(QStringLiteral("creuser"))->toInt(), 42);
    // Input 11 belongs to the .t. case, an L field, so the cast to a check box succeeds.
    EXPECT_EQ(qobject_cast<a_kcheck *>(inputs.at(11))->isChecked(), true) << "the input shows its default";
    EXPECT_TRUE(ui_.messages().isEmpty()) << "a failing default tells nobody: " << ui_.messages().join(u'|').toStdString();

    // The two failing expressions are logged with their field and text.
    const TableOpenResult log = LocalTable::open(localTablePath(QString::fromLatin1(kErrorLogName)));
    ASSERT_TRUE(log.ok());
    // Defaults are worked out in field order, so the first record comes from f9 (nem dátum) and
    // the second from f15. The logged text of f15 starts after the &, which is not part of the
    // expression.
    ResultSet rows(QStringLiteral("errors"), log.store);
    ASSERT_EQ(rows.recCount(), 2);
    rows.go(2);
    EXPECT_TRUE(rows.value(QStringLiteral("e_message"))->text().startsWith(QStringLiteral("f15: NINCS(1\n")))
        << rows.value(QStringLiteral("e_message"))->text().toStdString();
    EXPECT_GT(rows.value(QStringLiteral("e_line"))->toInt(), 0) << "the position where it stops compiling";
}

// A line form over TETEL whose rows belong to a head row by the key in
// `child_field`; the name is copied when duplicating.
class tetel_form : public a_forms {
public:
    tetel_form(const FormArguments &arguments, QWidget *parent) : a_forms(arguments, parent)
    {
        s_alias = QStringLiteral("TETEL");
        child_form = true;
        child_field = QStringLiteral("KOD1+KOD2");
        auto *name = new a_ktextbox(this);
        name->setControlSource(QStringLiteral("t.nev"));
    }
};

TEST_F(TermekEdit, NewRowsAndCopiesOfALineFormBelongToItsHead)
{
    // The column fej repeats kod1 and kod2 joined, so one head key, ABC1234, selects the same row
    // whether child_field names one field or a sum of two.
    sql(QStringLiteral("create table tetel (tetelid integer primary key autoincrement, kod1 varchar(3), kod2 varchar(4),"
                       " fej varchar(10), nev varchar(20), creuser int);"
                       "insert into tetel (kod1, kod2, fej, nev) values ('ABC', '1234', 'ABC1234', 'Első'),"
                       " ('XYZ', '9999', 'XYZ9999', 'Másé')"));
    // The widths 3 and 4 have to match how the head key divides: ABC1234 must come apart as ABC
    // for kod1 and 1234 for kod2. The D on nev lets a copy take the name.
    describe(QStringLiteral("TETEL"), {{"tetelid", "I", 10, 0, "I"},
                                       {"kod1", "C", 3},
                                       {"kod2", "C", 4},
                                       {"fej", "C", 10},
                                       {"nev", "C", 20, 0, "D"},
                                       {"creuser", "I", 10}});
    struct Case {
        const char *child_field;
        QStringList fields;
        QStringList values;
    };
    const Case cases[] = {
        {"KOD1+KOD2", {"kod1", "kod2"}, {"ABC", "1234"}},
        {"fej", {"fej"}, {"ABC1234"}},
    };
    for (const Case &c : cases) {
        const auto form = open<tetel_form>({QString(), QStringLiteral("ABC1234")});
        ASSERT_TRUE(form);
        // The constructor has already set a child_field, so the rows must be read again after it
        // is replaced. Only the ABC row belongs to the head, hence a count of 1.
        form->child_field = QString::fromLatin1(c.child_field);
        form->sor_refresh();
        ASSERT_EQ(form->list()->recCount(), 1) << c.child_field;
        for (Operation operation : {&a_forms::insert_row, &a_forms::duplicate_row}) {
            ASSERT_TRUE(((*form).*operation)());
            for (int i = 0; i < c.fields.size(); ++i)
                EXPECT_EQ(form->t()->value(c.fields[i])->text().trimmed(), c.values[i]) << c.child_field << ' ' << form->editmode().toStdString();
            // Both operations fill the key fields from the head, but only the copy (mode D) brings
            // the name along; a new row starts with it empty.
            EXPECT_EQ(bufferText(*form, "nev"), form->editmode() == u"D" ? QStringLiteral("Első") : QString());
            // Ends the edit so that the next operation and the next case start from browsing.
            form->edit_undo();
        }
    }
}

TEST_F(TermekEdit, ACopyTakesOnlyTheDFieldsAndLeavesTheGridView)
{
    // In KD the D counts beside another flag, so nev is copied. The defaults are there to be
    // ignored: ar must come out as the 99.00 of the source row and not 7, while kelt and aktiv
    // must stay empty and false.
    sql(QStringLiteral("update mlt set kezelfunk = 'KD' where field_name = 'nev';"
                       "update mlt set kezelfunk = 'D', defaultpar = '7' where field_name = 'ar';"
                       "update mlt set defaultpar = '2025.01.31' where field_name = 'kelt';"
                       "update mlt set defaultpar = '.T.' where field_name = 'aktiv'"));
    const auto form = open();
    ASSERT_TRUE(form);
    form->list()->go(2);
    // Moving the list alone is not enough; this loads row 2 as the single row, which is the one
    // the copy is made from.
    form->one_row_in();
    publicVariables().useridm = 9;
    ASSERT_TRUE(form->duplicate_row());
    EXPECT_EQ(form->editmode(), QStringLiteral("D"));
    EXPECT_EQ(bufferText(*form, "nev"), QStringLiteral("Körte"));
    EXPECT_EQ(bufferText(*form, "ar"), QStringLiteral("99.00"));
    EXPECT_EQ(bufferText(*form, "kod"), QString());
    EXPECT_TRUE(buffer(*form, "kelt").isEmpty()) << "no defaults on a copy";
    EXPECT_FALSE(buffer(*form, "aktiv").toBool());
    EXPECT_EQ(buffer(*form, "creuser").toInt(), 9);
    EXPECT_EQ(form->nev->text(), QStringLiteral("Körte")) << "the form shows the copy";
    EXPECT_FALSE(form->egysor_volt);

    form->edit_undo();
    // A child widget with this object name is enough for the form to count as being in the grid
    // view. The first copy ran without one and left egysor_volt false.
    auto *grid = new QWidget(form.get());
    grid->setObjectName(QStringLiteral("a_kgrid1"));
    ASSERT_TRUE(form->duplicate_row());
    EXPECT_TRUE(form->egysor_volt) << "the copy was started from the grid view";
}

// The operations the hot keys ran, in order.
class keyed_termek_form : public termek_form {
public:
    keyed_termek_form(const FormArguments &arguments, QWidget *parent) : termek_form(arguments, parent)
    {
        // Publishes the two names that the meprogram column of the hot-key rows refers to. The
        // handlers only record that they ran and start no edit.
        publish(QStringLiteral("f9_pressed"), [this] { ran << QStringLiteral("F9"); });
        publish(QStringLiteral("m_pressed"), [this] { ran << QStringLiteral("M"); });
    }
    QStringList ran;
};

TEST_F(TermekEdit, AChangeNeedsARowAndInTheGridViewHandsF9AndMToTheHotKeys)
{
    // One row stands under _DEFAULT and the other under the form's own TERMEK, so the test also
    // shows that both groups of keys are searched.
    sql(QStringLiteral("insert into hotkeys (strunev, meoszlop, meprogram, mehotkey, mehotkey2, mehotkey3, mehotkey4) values"
                       " ('_DEFAULT', 'Rács', 'f9_pressed', -8, '', '', 'F9'),"
                       " ('TERMEK', 'Javít', 'm_pressed', 0, 'M', '', 'M')"));
    const auto inGridView = [this] {
        auto form = open<keyed_termek_form>();
        auto *grid = new QWidget(form.get());
        grid->setObjectName(QStringLiteral("a_kgrid1"));
        return form;
    };
    {
        const auto form = inGridView();
        EXPECT_TRUE(form->modify_row());
        // With the grid present, modify_row runs the F9 program first and the M program second.
        // Since neither handler starts an edit, the mode stays N although the call returns true.
        EXPECT_EQ(form->ran, (QStringList{QStringLiteral("F9"), QStringLiteral("M")}));
        EXPECT_EQ(form->editmode(), QStringLiteral("N")) << "the keys decide";
    }
    {
        // A row that brings M back here while the grid is still shown ends.
        sql(QStringLiteral("update hotkeys set meprogram = 'modify_row' where meprogram = 'm_pressed'"));
        const auto form = inGridView();
        EXPECT_TRUE(form->modify_row());
        EXPECT_EQ(form->ran, QStringList{QStringLiteral("F9")});
    }
    sql(QStringLiteral("delete from termek"));
    const auto empty = open();
    ASSERT_TRUE(empty);
    // With no row to change, modify_row still returns true, so only the mode shows that no edit
    // began. No message is expected either.
    EXPECT_TRUE(empty->modify_row());
    EXPECT_EQ(empty->editmode(), QStringLiteral("N"));
    EXPECT_TRUE(ui_.messages().isEmpty());
}

// The user's keys on a shown form: a hot key starts the new row, the code
// box proposes the next code when it is left empty, Esc drops the entries.
class TermekKeys : public test::TermekFormTest {
protected:
    // The base set-up comes first because the SQL below needs its tables. TearDown undoes the
    // steps in reverse order.
    void SetUp() override
    {
        TermekFormTest::SetUp();
        registerEntryMembers();
        sql(QStringLiteral("update mlt set kezelfunk = 'AU' where field_name = 'kod';"
                           "insert into hotkeys (strunev, meoszlop, meprogram, mehotkey, mehotkey2, mehotkey3, mehotkey4)"
                           " values ('_DEFAULT', 'Új', 'insert_row', -1, 'U', '', 'U')"));
    }
    void TearDown() override
    {
        unregisterEntryMembers();
        TermekFormTest::TearDown();
    }
};

TEST_F(TermekKeys, ANewRowStartsOnTheFirstInputAndEscShowsTheRowBefore)
{
    const auto form = open();
    ASSERT_TRUE(form);
    // Leaves a row other than the first current, so that the check after Esc can tell a return to
    // the old row from a jump to the top.
    form->list()->go(2);
    form->one_row_in();
    // Qt gives keyboard focus only in an active window, so without this step the focus checks and
    // the simulated keys would not work.
    ASSERT_TRUE(testing::showAndActivate(form.get()));
    QWidget *dispatcher = memberControl(form.get(), QStringLiteral("vezer"));
    ASSERT_TRUE(dispatcher);
    // While browsing, the keys are handled by this control. U therefore has to be pressed with the
    // focus here, and Esc is expected to bring the focus back.
    dispatcher->setFocus();
    testing::pressKey(form.get(), Qt::Key_U);
    EXPECT_EQ(form->editmode(), QStringLiteral("U"));
    EXPECT_TRUE(form->kod->hasFocus()) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    EXPECT_TRUE(form->kod->isEnabled() && form->nev->isEnabled());

    // Leaving kod empty makes it propose a code, and the same Tab moves the focus on to nev, which
    // is why the typed text arrives there.
    testing::pressKey(form.get(), Qt::Key_Tab);
    EXPECT_EQ(form->kod->text(), QStringLiteral("000003")) << "the next free code";
    testing::typeText(form.get(), QStringLiteral("Szilva"));
    EXPECT_EQ(form->nev->text(), QStringLiteral("Szilva"));

    testing::pressKey(form.get(), Qt::Key_Escape);
    EXPECT_EQ(form->editmode(), QStringLiteral("N"));
    EXPECT_EQ(form->nev->text(), QStringLiteral("Körte")) << "the row current before, read again";
    EXPECT_EQ(form->list()->recno(), 2);
    EXPECT_FALSE(form->nev->isEnabled());
    EXPECT_TRUE(dispatcher->hasFocus());
    EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.messages().join(u'|').toStdString();
}

TEST_F(TermekEdit, TheNextCodeCountsUpTheHighestCode)
{
    const QString none = QStringLiteral("Nem tudok új kódot felajánlani!");
    struct Case {
        QStringList codes;
        const char *proposal;
    };
    // The count runs on the highest code. Digits at the end count as decimals, and when they are
    // all 9 the first of them becomes A and the rest 0: 999999 gives A00000 and A99999 gives
    // AA0000. A final letter moves to the next letter, and Z turns to 0 and carries, so AZ gives
    // B0. In the last case 9 sorts above 000010 as text, and one more at width 6 is 000010, which
    // is taken.
    const Case cases[] = {
        {{}, "000001"},
        {{"000099", "000007"}, "000100"},
        {{"999999"}, "A00000"},
        {{"A00009"}, "A00010"},
        {{"A99999"}, "AA0000"},
        {{"AB9"}, "ABA"},
        {{"AZ"}, "B0"},
        {{"ZZ"}, ""},                // a carry out of the first character
        {{"Ab"}, ""},                // a small letter does not count
        {{"9", "000010"}, ""},       // out of order: the one candidate exists
    };
    const auto form = open();
    ASSERT_TRUE(form);
    for (const Case &c : cases) {
        // The table is changed behind the open form and the form is not refreshed, so the
        // proposals show that ujkod looks at the table itself.
        sql(QStringLiteral("delete from termek"));
        for (const QString &code : c.codes)
            sql(QStringLiteral("insert into termek (kod) values ('%1')").arg(code));
        ui_.clear();
        EXPECT_EQ(form->ujkod(QStringLiteral("kod"), 6), QLatin1String(c.proposal)) << c.codes.join(u',').toStdString();
        // An empty proposal means that no code could be offered, and only then is the message
        // expected.
        EXPECT_EQ(ui_.messages(), *c.proposal ? QStringList() : QStringList{none}) << c.codes.join(u',').toStdString();
    }
    sql(QStringLiteral("delete from termek; insert into termek (kod) values ('000041')"));
    EXPECT_EQ(form->ujkod(QStringLiteral("kod")), QStringLiteral("000042")) << "the dictionary's width";
    // The argument is not a field name of the dictionary, so the answer is empty. The list is then
    // read again, and its one row proves that the delete in the text was not carried out.
    EXPECT_EQ(form->ujkod(QStringLiteral("kod from termek; delete")), QString()) << "only a field of the dictionary";
    form->tabla_refresh();
    EXPECT_EQ(form->list()->recCount(), 1);
}

}  // namespace
}  // namespace tav
