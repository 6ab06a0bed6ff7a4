/*
 * Tests the four small dialogs that set a report column's format, total, grouping and repeat
 * suppression. Each works on the current row of the selected table, so a test positions the record
 * pointer, opens the dialog, clicks, and reads the row back from the shared scope. `kivmezo` has a
 * row for each column of the report and `def_rep` a row for each part with default formats. No
 * database is involved: both tables are built in memory for every test.
 */
#include "../foundation/form_fixture.h"
#include "platform/rows/data_scope.h"
#include "platform/rows/result_set.h"
#include "query/calcul.h"
#include "query/groups.h"
#include "query/printwhen.h"
#include "query/properties.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTest>

namespace tav {
namespace {

Field column(const char *name, Type type, int width = 10, int decimals = 0)
{
    return Field{QString::fromLatin1(name), type, width, decimals};
}

// A field list and default formats as the query builder keeps them: the font
// flags are numbers in `kivmezo` and logicals in `def_rep`.
class LayoutDialogs : public testing::FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        // The format fields common to both tables. They are appended to each list, so the two
        // cannot drift apart in name or type.
        const FieldList formats{column("fontname", Type::Character, 25), column("fontsize", Type::Numeric, 2),
                                column("fontwidth", Type::Numeric, 1), column("width", Type::Numeric, 5),
                                column("alighment", Type::Numeric, 1), column("interval", Type::Numeric, 5)};
        FieldList fieldList{column("fejlec", Type::Character, 30), column("lekfej", Type::Character, 30),
                            column("picturepar", Type::Character, 20), column("field_type", Type::Character, 1),
                            column("noreprint", Type::Logical, 1), column("totaltype", Type::Numeric, 1),
                            column("totaltype2", Type::Numeric, 1), column("_group", Type::Character, 1),
                            column("pagebreak", Type::Logical, 1), column("resetpage", Type::Logical, 1),
                            column("asc_desc", Type::Numeric, 1)};
        FieldList defRep{column("field_name", Type::Character, 10)};
        // The same four names get a different type in each table, so the tests read them with
        // number() from `kivmezo` and with toBool() from `def_rep`.
        for (const char *flag : {"fontbold", "fontitalic", "fontunder", "fontstrike"}) {
            fieldList.append(column(flag, Type::Numeric, 1));
            defRep.append(column(flag, Type::Logical, 1));
        }
        fieldList += formats;
        defRep += formats;

        kivmezo_ = scope_->create(QStringLiteral("kivmezo"), fieldList);
        // Row 1 is a text column, row 2 a number and row 3 a date; the tests choose rows by these
        // numbers. A blank row becomes the current one when appended, so the replacements after it
        // go into it.
        for (const auto &[caption, type] : {std::pair{"Név", "C"}, {"Összeg", "N"}, {"Kelt", "D"}}) {
            kivmezo_->appendBlank();
            kivmezo_->replace(QStringLiteral("fejlec"), Value::character(QString::fromUtf8(caption)));
            kivmezo_->replace(QStringLiteral("field_type"), Value::character(QString::fromLatin1(type)));
            kivmezo_->replace(QStringLiteral("fontname"), Value::character(QStringLiteral("Courier")));
            kivmezo_->replace(QStringLiteral("fontsize"), Value::number(10));
            // Widths are stored in hundredths: 2000 stands for a width of 20 in the dialog.
            kivmezo_->replace(QStringLiteral("width"), Value::number(2000));
            kivmezo_->replace(QStringLiteral("alighment"), Value::number(1));
        }
        defRep_ = scope_->create(QStringLiteral("def_rep"), defRep);
        // The order gives the record numbers used below: TITLE is 1, DATE 2, HEADER 3 and FIELD 4.
        for (const char *name : {"TITLE", "DATE", "HEADER", "FIELD"}) {
            defRep_->appendBlank();
            defRep_->replace(QStringLiteral("field_name"), Value::character(QString::fromLatin1(name)));
            defRep_->replace(QStringLiteral("fontsize"), Value::number(12));
        }
    }

    // Creates and shows a dialog on the current row of `alias`.
    template <class Dialog>
    QPointer<Dialog> open(const QString &alias, const FormArguments &arguments = {})
    {
        // The table has to be selected before the dialog is constructed, since the dialog works on
        // the current one.
        scope_->select(alias);
        Dialog *dialog = a_form::create(new Dialog(arguments, nullptr, scope_));
        // A dialog that declines to open gives a null pointer, which the tests assert on before
        // touching any control.
        if (!dialog)
            return nullptr;
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        return dialog;
    }

    // A closed dialog is deleted later, through a posted event. Sending those events here carries
    // the deletion out at once, so the null pointer is reliable without waiting.
    template <class Dialog>
    static bool closed(const QPointer<Dialog> &dialog)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dialog.isNull();
    }

    // A spin box takes its text in an inner line edit, so mouse and keys go there. Selecting
    // everything first makes the new digits replace the old value instead of joining it.
    static void typeInto(QSpinBox *spinner, const QString &text)
    {
        QLineEdit *edit = spinner->findChild<QLineEdit *>();
        QTest::mouseDClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }

    // Reads the current row. The field has to exist, because the looked-up value is dereferenced
    // without a check.
    int number(const std::shared_ptr<ResultSet> &set, const char *field) const
    {
        return set->value(QString::fromLatin1(field))->toInt();
    }
    QString text(const std::shared_ptr<ResultSet> &set, const char *field) const
    {
        // Character fields may come back filled with blanks to their width, so these are cut
        // before comparing. The name in front of the double colon is looked up among namespaces
        // and types only, so it does not clash with this method.
        return text::rtrim(set->value(QString::fromLatin1(field))->text());
    }

    std::shared_ptr<DataScope> scope_ = std::make_shared<DataScope>();
    std::shared_ptr<ResultSet> kivmezo_;
    std::shared_ptr<ResultSet> defRep_;
};

TEST_F(LayoutDialogs, PropertiesWriteTheEditedColumnAndOnYesTheFontOfEveryRow)
{
    // No has to come first: the Yes pass sets `fontbold` in the FIELD row of `def_rep`, and
    // nothing resets that, so a later No pass would find it set.
    for (const int answer : {msgbox::AnswerNo, msgbox::AnswerYes}) {
        SCOPED_TRACE(answer);
        kivmezo_->go(2);
        auto dialog = open<properties>(QStringLiteral("kivmezo"), {QStringLiteral("Összeg"), 1});
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->minta->text(), QStringLiteral("9999.9"));
        // Both values are multiplied by 100 when stored: 5 becomes 500 and 120 becomes 12000.
        typeInto(dialog->szelesseg, QStringLiteral("5"));
        typeInto(dialog->szokoz, QStringLiteral("120"));
        QTest::mouseClick(dialog->stilus[0], Qt::LeftButton);
        QTest::mouseClick(dialog->orientacio->button(2), Qt::LeftButton);
        // The question appears inside the click on `rendben`, so its answer has to be waiting
        // beforehand.
        ui_.queueAnswer(answer);
        QTest::mouseClick(dialog->rendben, Qt::LeftButton);
        EXPECT_TRUE(closed(dialog));
        ASSERT_EQ(ui_.messages(), QStringList{QStringLiteral("Minden mezőre ezeket a beállítsokat szeretné?")});
        EXPECT_EQ(ui_.calls().first().style, msgbox::Question);
        ui_.clear();

        // Even when Yes makes the dialog write to all rows and to `def_rep`, it must leave the
        // selected table and the record as it found them.
        EXPECT_EQ(scope_->currentAlias(), QStringLiteral("kivmezo"));
        EXPECT_EQ(kivmezo_->recno(), 2);
        EXPECT_EQ(number(kivmezo_, "width"), 500);
        EXPECT_EQ(number(kivmezo_, "interval"), 12000);
        EXPECT_EQ(number(kivmezo_, "alighment"), 2);
        EXPECT_EQ(number(kivmezo_, "fontbold"), 1);
        // The other columns: the font set on Yes only, never their width,
        // alignment or spacing.
        for (const int other : {1, 3}) {
            kivmezo_->go(other);
            EXPECT_EQ(number(kivmezo_, "fontbold"), answer == msgbox::AnswerYes ? 1 : 0) << other;
            EXPECT_EQ(number(kivmezo_, "width"), 2000) << other;
            EXPECT_EQ(number(kivmezo_, "alighment"), 1) << other;
            EXPECT_EQ(number(kivmezo_, "interval"), 0) << other;
        }
        // Row 4 is FIELD, the default for columns: Yes changes its font as well, but its width
        // stays as it was.
        defRep_->go(4);
        EXPECT_EQ(defRep_->value(QStringLiteral("fontbold"))->toBool(), answer == msgbox::AnswerYes);
        EXPECT_EQ(number(defRep_, "width"), 0);
        // Takes bold off all three rows, so that the next pass starts from the same state and its
        // click on the style button means switching it on.
        for (int recno = 1; recno <= 3; ++recno)
            kivmezo_->go(recno), kivmezo_->replace(QStringLiteral("fontbold"), Value::number(0));
    }
}

TEST_F(LayoutDialogs, PropertiesOfTheTitleRowHideTheColumnControlsAndAskNothing)
{
    // The dialog edits `def_rep`, but `kivmezo` is put on a known row too, so that the last check
    // can show its heading was left alone.
    kivmezo_->go(1);
    defRep_->go(1);
    auto dialog = open<properties>(QStringLiteral("def_rep"), {QStringLiteral("Címsor"), 1});
    ASSERT_TRUE(dialog);
    // The controls are of different widget classes, so the list's element type has to be spelled
    // out; it cannot be deduced from them.
    for (QWidget *hidden : std::initializer_list<QWidget *>{dialog->specialis, dialog->kalkulacio, dialog->szokoz,
                                                             dialog->elozo, dialog->fejlec, dialog->maszk})
        EXPECT_FALSE(hidden->isVisible());
    EXPECT_EQ(dialog->minta->text(), QStringLiteral("Minta"));
    QTest::mouseClick(dialog->stilus[1], Qt::LeftButton);
    QTest::mouseClick(dialog->rendben, Qt::LeftButton);
    EXPECT_TRUE(closed(dialog));
    // Applying a font to all rows makes sense for a column only, so saving the title row brings up
    // no question.
    EXPECT_TRUE(ui_.messages().isEmpty());
    EXPECT_TRUE(defRep_->value(QStringLiteral("fontitalic"))->toBool());
    EXPECT_EQ(number(defRep_, "width"), 10000);  // the default width of 100
    kivmezo_->go(1);
    EXPECT_EQ(text(kivmezo_, "lekfej"), QString());
}

// The dialog is saved without touching either list. A stored value that a list does not offer must
// be shown and written back as it is, not replaced by one of the list's own entries.
TEST_F(LayoutDialogs, PropertiesKeepAStoredSizeAndFontTheListsLack)
{
    defRep_->go(2);
    defRep_->replace(QStringLiteral("fontsize"), Value::number(13));
    defRep_->replace(QStringLiteral("fontname"), Value::character(QStringLiteral("Nincs Ilyen Betű")));
    auto dialog = open<properties>(QStringLiteral("def_rep"), {QStringLiteral("Dátum"), 1});
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->meret->currentText(), QStringLiteral("13"));
    QTest::mouseClick(dialog->rendben, Qt::LeftButton);
    EXPECT_EQ(number(defRep_, "fontsize"), 13);
    EXPECT_EQ(text(defRep_, "fontname"), QStringLiteral("Nincs Ilyen Betű"));
}

// From 299 the first Up gives 300 and the second changes nothing, while 800 is accepted when
// typed. The sample box follows the value one to one in pixels.
TEST_F(LayoutDialogs, PropertiesWidthArrowsStopAt300WhileTypingReaches800)
{
    kivmezo_->go(1);
    auto dialog = open<properties>(QStringLiteral("kivmezo"), {QStringLiteral("Név"), 1});
    ASSERT_TRUE(dialog);
    typeInto(dialog->szelesseg, QStringLiteral("299"));
    QTest::keyClick(dialog->szelesseg->findChild<QLineEdit *>(), Qt::Key_Up);
    QTest::keyClick(dialog->szelesseg->findChild<QLineEdit *>(), Qt::Key_Up);
    EXPECT_EQ(dialog->szelesseg->value(), 300);
    typeInto(dialog->szelesseg, QStringLiteral("800"));
    EXPECT_EQ(dialog->szelesseg->value(), 800);
    EXPECT_EQ(dialog->minta->width(), 800);
    dialog->release();
}

// The heading is written straight into `lekfej` while the dialog is open, so Mégse does not take
// it back. The font size, which goes in on saving, keeps its 10.
TEST_F(LayoutDialogs, PropertiesTitleBoxWritesTheColumnHeadingEvenWhenCancelled)
{
    kivmezo_->go(3);
    auto dialog = open<properties>(QStringLiteral("kivmezo"), {QStringLiteral("Kelt"), 1});
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->fejlec, Qt::LeftButton);
    QTest::keyClicks(dialog->fejlec, QStringLiteral("Kelte"));
    QTest::mouseClick(dialog->megse, Qt::LeftButton);
    EXPECT_TRUE(closed(dialog));
    EXPECT_EQ(text(kivmezo_, "lekfej"), QStringLiteral("Kelte"));
    EXPECT_EQ(number(kivmezo_, "fontsize"), 10);
}

TEST_F(LayoutDialogs, CalculWritesItsCodeIntoTheColumnItsArgumentChooses)
{
    // `option` is a button number counting from 1 and the stored code is one less: button 3 writes
    // 2, button 6 writes 5. `written` and `untouched` name the two total fields.
    struct Case {
        int recno;
        FormArguments arguments;
        int option;
        const char *written;
        const char *untouched;
    };
    // Without an argument the code goes into `totaltype`, with one into `totaltype2`. The third
    // case takes the text column and option 2, the highest it allows.
    for (const Case &c : {Case{2, {}, 3, "totaltype", "totaltype2"},
                          Case{2, {QStringLiteral("x")}, 6, "totaltype2", "totaltype"},
                          Case{1, {}, 2, "totaltype", "totaltype2"}}) {
        SCOPED_TRACE(c.written);
        kivmezo_->go(c.recno);
        // Rows are used again and may hold an earlier code; starting both fields from 0 gives the
        // check on the untouched one its meaning.
        kivmezo_->replace(QStringLiteral("totaltype"), Value::number(0));
        kivmezo_->replace(QStringLiteral("totaltype2"), Value::number(0));
        auto dialog = open<calcul>(QStringLiteral("kivmezo"), c.arguments);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->nev->text(), text(kivmezo_, "fejlec"));
        QTest::mouseClick(dialog->opciok->button(c.option), Qt::LeftButton);
        QTest::mouseClick(dialog->rendben, Qt::LeftButton);
        EXPECT_EQ(number(kivmezo_, c.written), c.option - 1);
        EXPECT_EQ(number(kivmezo_, c.untouched), 0);
    }
}

TEST_F(LayoutDialogs, CalculOffersATextColumnOnlyNoneAndCount)
{
    kivmezo_->go(1);
    auto dialog = open<calcul>(QStringLiteral("kivmezo"));
    ASSERT_TRUE(dialog);
    for (int option = 1; option <= 6; ++option)
        EXPECT_EQ(dialog->opciok->button(option)->isEnabled(), option <= 2) << option;
    // A disabled button ignores the click, so the selection remains on none and saving stores 0.
    QTest::mouseClick(dialog->opciok->button(4), Qt::LeftButton);
    QTest::mouseClick(dialog->rendben, Qt::LeftButton);
    EXPECT_EQ(number(kivmezo_, "totaltype"), 0);
}

TEST_F(LayoutDialogs, GroupsUpperCaseTheLetterAndEnableTheirOptionsWithIt)
{
    kivmezo_->go(1);
    auto dialog = open<groups>(QStringLiteral("kivmezo"));
    ASSERT_TRUE(dialog);
    // Without a group letter there is nothing to break on, so the options begin disabled.
    EXPECT_FALSE(dialog->kulonlap->isEnabled());
    QTest::mouseClick(dialog->csoportjel, Qt::LeftButton);
    QTest::keyClicks(dialog->csoportjel, QStringLiteral("a"));
    EXPECT_EQ(dialog->csoportjel->text(), QStringLiteral("A"));
    for (QCheckBox *box : {dialog->kulonlap, dialog->lapszam, dialog->kiiras})
        EXPECT_TRUE(box->isEnabled());
    QTest::mouseClick(dialog->kulonlap, Qt::LeftButton);
    QTest::mouseClick(dialog->kiiras, Qt::LeftButton);
    // Deleting the letter disables the options again but does not untick them: the page break
    // ticked above is still set once a new letter is typed, and it is stored below.
    QTest::keyClick(dialog->csoportjel, Qt::Key_Backspace);
    for (QCheckBox *box : {dialog->kulonlap, dialog->lapszam, dialog->kiiras})
        EXPECT_FALSE(box->isEnabled());
    QTest::keyClicks(dialog->csoportjel, QStringLiteral("b"));
    QTest::mouseClick(dialog->rendezettseg->button(2), Qt::LeftButton);
    QTest::mouseClick(dialog->rendben, Qt::LeftButton);
    EXPECT_TRUE(closed(dialog));
    EXPECT_EQ(text(kivmezo_, "_group"), QStringLiteral("B"));
    EXPECT_TRUE(kivmezo_->value(QStringLiteral("pagebreak"))->toBool());
    EXPECT_FALSE(kivmezo_->value(QStringLiteral("resetpage"))->toBool());
    // The second button stores 1, so the value is again one less than the button number.
    EXPECT_EQ(number(kivmezo_, "asc_desc"), 1);
}

TEST_F(LayoutDialogs, EscOnTheDescendingOptionClosesGroupsWithoutSaving)
{
    kivmezo_->go(2);
    auto dialog = open<groups>(QStringLiteral("kivmezo"));
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->csoportjel, Qt::LeftButton);
    QTest::keyClicks(dialog->csoportjel, QStringLiteral("c"));
    QAbstractButton *descending = dialog->rendezettseg->button(2);
    QTest::mouseClick(descending, Qt::LeftButton);
    // The key goes to the focused option button and has to travel up to the dialog, which closes
    // as if cancelled. The letter and the order chosen before are both dropped.
    QTest::keyClick(descending, Qt::Key_Escape);
    EXPECT_TRUE(closed(dialog));
    EXPECT_EQ(text(kivmezo_, "_group"), QString());
    EXPECT_EQ(number(kivmezo_, "asc_desc"), 0);
}

// Two boxes are ticked, but only `elnyomas` has a field behind it, `noreprint`. Opening the dialog
// a second time proves it: that box comes back ticked and `ures` does not.
TEST_F(LayoutDialogs, PrintwhenStoresOnlyTheSuppressionOfRepeats)
{
    kivmezo_->go(3);
    auto dialog = open<printwhen>(QStringLiteral("kivmezo"));
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->elnyomas, Qt::LeftButton);
    QTest::mouseClick(dialog->ures, Qt::LeftButton);
    QTest::mouseClick(dialog->rendben, Qt::LeftButton);
    EXPECT_TRUE(kivmezo_->value(QStringLiteral("noreprint"))->toBool());
    auto again = open<printwhen>(QStringLiteral("kivmezo"));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->elnyomas->isChecked());
    EXPECT_FALSE(again->ures->isChecked());
    QTest::mouseClick(again->megse, Qt::LeftButton);
    EXPECT_TRUE(closed(again));
}

}  // namespace
}  // namespace tav
