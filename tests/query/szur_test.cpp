/*
 * Drives the condition panel with real mouse and key events and checks the rows it leaves in the
 * `_sel` set, along with focus, visibility, messages and the filter text from felt_gen(). A
 * typical test takes a field with choose(), edits that condition through the relation and value
 * boxes, and reads the outcome with conditions() or from the current row of sel(). The event
 * helpers let the event loop run before they return, so checks may follow them directly. Modal
 * windows are answered from a polling timer, so what to do in a window must be queued with
 * inModal() before the click or key that opens it.
 */
#include "query_fixture.h"

#include "entry/a_comker.h"
#include "entry/ker_form.h"
#include "foundation/a_form.h"
#include "foundation/a_grid.h"
#include "foundation/user_input.h"
#include "query/expression_builder.h"
#include "query/field_choi.h"
#include "query/szur.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <functional>

namespace tav::test {
namespace {

using namespace tav::testing;

// The panel on a bare host form over the builder (as on the builder's page),
// showing SZAMLA's fields with a few more kinds of field than the dictionary has.
class SzurPanel : public QueryFixture {
protected:
    void SetUp() override
    {
        // The order matters: the extra field rows go in before the panel is built and set to
        // SZAMLA, so its chooser finds them at once. The form must be shown and active before a
        // test sends it keys.
        QueryFixture::SetUp();
        registerSearchForm();
        startBuilder();
        addField("fizetve", "L", 1, "Fizetve");
        addField("allapot", "C", 1, "Állapot", "Nyitott,Lezárt,Storno");
        addField("rogzitve", "T", 8, "Rögzítve");
        addField("jel", "C", 5, "Jel");
        host_form_ = new a_form(nullptr, builderScope_);
        ASSERT_TRUE(a_form::create(host_form_));
        panel_ = new szur(*host_form_, *builder_);
        panel_->setAktStru(QStringLiteral("SZAMLA"));
        host_form_->resize(1000, 520);
        panel_->setGeometry(0, 0, 1000, 520);
        ASSERT_TRUE(showAndActivate(host_form_));
        // A modal window runs its own event loop inside the call that opened it, so the test's
        // next statement has to wait. The timer still fires in that loop, which lets answerModal()
        // act there.
        QObject::connect(&poll_, &QTimer::timeout, &poll_, [this] { answerModal(); });
        poll_.start(5);
    }
    void TearDown() override
    {
        // The timer stops first, so that no answer is tried while windows go away. The form goes
        // before the base TearDown(), because it was created over builderScope_ and its panel was
        // given the builder.
        poll_.stop();
        delete host_form_;
        QueryFixture::TearDown();
    }

    // Caption and values are read as UTF-8 because they carry accented letters. A comma list in
    // `values` makes a coded field: "Nyitott,Lezárt,Storno" is stored in a condition as the letter
    // N or L, not as the whole word.
    void addField(const char *name, const char *type, int length, const char *caption, const char *values = "")
    {
        ResultSet &k = kivmezo();
        k.appendBlank();
        rows::put(k, "strunev", QStringLiteral("SZAMLA"));
        rows::put(k, "field_name", QString::fromLatin1(name));
        rows::put(k, "field_type", QString::fromLatin1(type));
        rows::put(k, "field_len", length);
        rows::put(k, "fejlec", QString::fromUtf8(caption));
        rows::put(k, "ertekmezo", QString::fromUtf8(values));
    }

    // A double click on the field's caption in the chooser.
    void choose(const char *field, const char *table = "SZAMLA")
    {
        // The record number in the dictionary is not the grid row, since the chooser shows only
        // some of the records; a negative row means the field is not on show. The grid scrolls
        // first because visualRect() is of use for a click only when the cell lies within the
        // viewport.
        const int recno = goField(table, field);
        const int row = panel_->fieldGrid->resultSetModel()->rowOfRecno(recno);
        ASSERT_GE(row, 0) << field << " is not shown";
        const QModelIndex index = panel_->fieldGrid->columnModel()->index(row, 0);
        panel_->fieldGrid->scrollTo(index);
        doubleClickAt(panel_->fieldGrid->viewport(), panel_->fieldGrid->visualRect(index).center());
        settle();
    }
    void clickCondition(int row, int column = 1)
    {
        const QModelIndex index = panel_->conditionGrid->columnModel()->index(row, column);
        clickAt(panel_->conditionGrid->viewport(), panel_->conditionGrid->visualRect(index).center());
        settle();
    }
    void click(QWidget *widget)
    {
        clickAt(widget, widget->rect().center());
        settle();
    }
    // Types into `box` after clicking it; Tab leaves it.
    void typeInto(QWidget *box, const QString &text)
    {
        ASSERT_TRUE(showAndActivate(host_form_));  // the window manager's part after a modal window
        click(box);
        // The box may hand the focus to an inner editor, so the widget that really has it is
        // asked. Selecting all makes the Backspace below clear the whole old value; without it the
        // new text would be mixed with what was there.
        if (auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            line->selectAll();
        pressKey(host_form_, Qt::Key_Backspace);
        typeText(host_form_, text);
        pressKey(host_form_, Qt::Key_Tab);
        settle();
    }
    // Acts on the current condition, so a choose() or clickCondition() has to come before it.
    void setRelation(const char *code) { typeInto(panel_->relationBox->A_ktextbox1, QString::fromLatin1(code)); }
    static void settle()
    {
        // Several short rounds instead of one, as a handled event may post others. At about 30 ms
        // in all they also give the 5 ms poll timer time to fire.
        for (int i = 0; i < 6; ++i)
            QTest::qWait(5);
    }
    // The visible conditions; the pointer stays.
    QStringList conditions() const
    {
        // Each row comes back as its four fields joined with '|', so an empty condition reads
        // "|||". The record number is put back because tests go on to read the current row through
        // sel().
        const int recno = sel().recno();
        const QStringList out = rowsOf(QStringLiteral("_sel"), {"fejlec", "rel", "ertek", "kapcs"});
        sel().go(recno);
        return out;
    }
    ResultSet &sel() const { return *builder_->set(QStringLiteral("_sel")); }

    // What the user does in the next modal windows, in turn; one nobody
    // planned for is closed with Esc.
    void inModal(std::function<void(QWidget *)> act) { acts_.push_back(std::move(act)); }
    void answerModal()
    {
        // The timer fires again and again while a window is open, so a window already answered is
        // passed over. One that is not yet visible or active is left for a later tick, since keys
        // sent too early would be lost.
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == answered_ || !QTest::qWaitForWindowActive(modal))
            return;
        // Noted before the action runs: the action may let events through, and the next tick must
        // not answer the same window twice.
        answered_ = modal;
        ++modals_;
        // The action is copied out of the queue, so it outlives the pop_front() that follows and
        // the queue is already up to date while it runs.
        std::function<void(QWidget *)> act =
            acts_.empty() ? [](QWidget *w) { pressKey(w, Qt::Key_Escape); } : acts_.front();
        if (!acts_.empty())
            acts_.pop_front();
        act(modal);
    }

    a_form *host_form_ = nullptr;
    szur *panel_ = nullptr;
    QTimer poll_;
    std::deque<std::function<void(QWidget *)>> acts_;
    // A QPointer turns null when the window is destroyed, so a later window at the same address
    // still counts as new.
    QPointer<QWidget> answered_;
    // Counts every window answered, those closed with Esc included, so a test can prove that no
    // unexpected one came up.
    int modals_ = 0;
};

// A new condition starts with "=" and "És", and its first value depends on the type: "Igaz" for a
// logical field, the first item's letter for a coded one, 0 for a number and nothing for a date.
// The focus must land in whichever editor is shown.
TEST_F(SzurPanel, ChosenFieldBecomesAConditionWithTheEditorOfItsType)
{
    struct Case {
        const char *field;
        const char *condition;  // fejlec|rel|ertek|kapcs
        bool list;              // the value list stands in the value box's place
    } const cases[] = {
        {"fizetve", "Fizetve|=|Igaz|És", true},
        {"allapot", "Állapot|=|N|És", true},
        {"osszeg", "Összeg|=|0|És", false},
        {"datum", "Kelte|=||És", false},
    };
    int count = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        choose(c.field);
        ++count;
        const QStringList now = conditions();
        ASSERT_EQ(now.size(), count) << "the first fills the blank row, each later one is appended";
        EXPECT_EQ(now.last(), QString::fromUtf8(c.condition));
        EXPECT_EQ(panel_->valueList->isVisible(), c.list);
        EXPECT_TRUE((c.list ? static_cast<QWidget *>(panel_->valueList) : panel_->valueBox)->hasFocus());
    }
    // Picking in the list writes the item, or a coded field's letter.
    clickCondition(1, 2);
    // Row 1 is the second condition, "Állapot", which holds N from the first item. One step down
    // picks the second item, so L is stored.
    panel_->valueList->setFocus();
    pressKey(host_form_, Qt::Key_Down);
    settle();
    EXPECT_EQ(conditions()[1], QStringLiteral("Állapot|=|L|És"));
    // A click in the "Mező" column gives a coded field the value box.
    clickCondition(1, 0);
    EXPECT_FALSE(panel_->valueList->isVisible());
    // The logical field in row 0 keeps its list even when clicked in the same column.
    clickCondition(0, 0);
    EXPECT_TRUE(panel_->valueList->isVisible());
}

// Following a link moves the builder and the panel together to the linked table, and a field taken
// there makes a condition that belongs to that table.
TEST_F(SzurPanel, ChooserFollowsTheBuildersLinksAndTakesTheLevelsFields)
{
    field_choi &chooser = *panel_->chooser;
    EXPECT_EQ(panel_->customLabel->text(), QStringLiteral("Egyedi kifejezés"));
    const QRect link = chooser.grid->linkCell(goField("SZAMLA", "partnerid"));
    clickAt(chooser.grid->viewport(), link.center());
    settle();
    EXPECT_EQ(builder_->akt_stru, QStringLiteral("PARTNER"));
    EXPECT_EQ(panel_->akt_stru(), QStringLiteral("PARTNER"));
    EXPECT_EQ(chooser.valasztek->count(), 2);
    EXPECT_TRUE(chooser.elozo->isVisible());
    EXPECT_LT(chooser.grid->resultSetModel()->rowOfRecno(goField("SZAMLA", "osszeg")), 0) << "only the level's fields";

    choose("nev", "PARTNER");
    typeInto(panel_->valueBox, QStringLiteral("Alfa"));
    EXPECT_EQ(conditions(), QStringList{"Név|=|Alfa|És"});
    EXPECT_EQ(rows::text(sel(), "strunev"), QStringLiteral("PARTNER"));
    // The value does not appear in the filter text; a numbered parameter stands in its place. The
    // condition counts only for the table in its strunev, so SZAMLA gets an empty filter.
    EXPECT_EQ(panel_->felt_gen(QStringLiteral("PARTNER"), true).felt, QStringLiteral("nev=?felt_par1"));
    EXPECT_TRUE(panel_->felt_gen(QStringLiteral("SZAMLA"), true).felt.isEmpty());

    // Back on the first level, Enter on a caption takes that field.
    click(chooser.elozo);
    EXPECT_EQ(panel_->akt_stru(), QStringLiteral("SZAMLA"));
    EXPECT_FALSE(chooser.elozo->isVisible());
    const QRect caption = chooser.grid->captionCell(goField("SZAMLA", "osszeg"));
    clickAt(chooser.grid->viewport(), caption.center());
    pressKey(chooser.grid, Qt::Key_Return);
    settle();
    // Two rows in all prove that the single click took nothing and Return took the field exactly
    // once.
    ASSERT_EQ(conditions().size(), 2);
    EXPECT_EQ(conditions().last(), QStringLiteral("Összeg|=|0|És"));
}

// Whether the value box accepts the focus depends on the current row: "-" and "*" need no value,
// ">" does, and a row without a field refuses it and also disables the relation and connector
// boxes.
TEST_F(SzurPanel, ValueBoxRefusesTheFocusWhenTheConditionTakesNoValue)
{
    choose("osszeg");
    for (const char *relation : {"-", "*"}) {
        SCOPED_TRACE(relation);
        setRelation(relation);
        EXPECT_EQ(rows::text(sel(), "rel"), QString::fromLatin1(relation));
        click(panel_->valueBox);
        EXPECT_FALSE(panel_->valueBox->hasFocus());
    }
    setRelation(">");
    click(panel_->valueBox);
    EXPECT_TRUE(panel_->valueBox->hasFocus());
    click(panel_->addButton);
    EXPECT_TRUE(panel_->customButton->hasFocus()) << "Hozzáad sends the focus to the custom expression";
    click(panel_->valueBox);
    EXPECT_FALSE(panel_->valueBox->hasFocus()) << "an empty row takes no value";
    EXPECT_FALSE(panel_->relationBox->isEnabled());
    EXPECT_FALSE(panel_->connectorBox->isEnabled());
}

TEST_F(SzurPanel, ValueBoxTakesTheMaskOfItsFieldAndRelation)
{
    struct Case {
        const char *field;
        const char *relation;
        const char *typed;
        const char *stored;
    } const cases[] = {
        {"szamlaid", "=", "12ab3", "123"},                    // digits up to the length
        {"osszeg", "=", "-15", "-15"},                        // the mask with room for a sign
        {"osszeg", "=", "12.5", "12.5"},
        {"datum", ")", "20240506", "2024.05.06"},
        {"rogzitve", "=", "202405061030", "2024.05.06 10:30"},
        {"rogzitve", "=", "20240506", "2024.05.06 00:00"},    // a missing time completed
        {"jel", "=", "abcdefgh", "abcde"},                    // any characters up to the length
        {"szamlaid", "$", "12ab", "12ab"},                    // containment: free text
        {"szamlaid", ":", "1, 2,x", "1, 2,x"},
    };
    // Each case chooses its field anew, so it works on a condition of its own. The relation is set
    // before typing because it decides the mask: "12ab" stays whole under "$", while under "=" the
    // letters of "12ab3" are dropped and 123 is stored.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.relation + " " + c.typed);
        choose(c.field);
        setRelation(c.relation);
        typeInto(panel_->valueBox, QString::fromLatin1(c.typed));
        EXPECT_EQ(rows::text(sel(), "ertek"), QString::fromLatin1(c.stored));
    }
    // The thousands commas are dropped, giving 99999999.99, and the first 9 becomes # to leave
    // room for a sign.
    EXPECT_EQ(szur::valueFormat(QStringLiteral("="), QStringLiteral("Y"), 12, QStringLiteral("99,999,999.99")).mask,
              QStringLiteral("#9999999.99"));
}

// The picked key replaces the value under "=", but under ":" it is appended after a comma: "12"
// becomes "12,17", and an empty value becomes ",17".
TEST_F(SzurPanel, LookupWritesThePickedKeyOfTheMasterTable)
{
    database_.sqlite(QStringLiteral("create table PARTNER (partnerid integer primary key, nev varchar(40), "
                                    "varos varchar(30)); insert into PARTNER values (5, 'Alfa', 'Pécs'), "
                                    "(17, 'Béta', 'Budapest')"));
    struct Case {
        const char *relation;
        const char *before;
        const char *after;
    } const cases[] = {{"=", "", "17"}, {":", "12", "12,17"}, {":", "", ",17"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.relation) + " " + c.before);
        choose("partnerid");
        setRelation(c.relation);
        ASSERT_EQ(rows::text(sel(), "rel"), QString::fromLatin1(c.relation));
        // The starting value is written straight into the row, so refresh() is needed for the
        // panel to show it before F12 builds on it.
        rows::put(sel(), "ertek", QString::fromLatin1(c.before));
        panel_->refresh();
        EXPECT_EQ(panel_->valueLabel->text(), QStringLiteral("Érték   (F12 -törzs)"));
        // The list opens on the first partner, key 5; one step down reaches 17.
        inModal([](QWidget *list) {
            pressKey(list, Qt::Key_Down);
            pressKey(list, Qt::Key_Return);
        });
        click(panel_->valueBox);
        pressKey(host_form_, Qt::Key_F12);
        settle();
        EXPECT_EQ(rows::text(sel(), "ertek"), QString::fromLatin1(c.after));
        EXPECT_FALSE(builderScope_->used(QStringLiteral("PARTNER"))) << "the master table is closed again";
    }
    // This field has no master table, so F12 gives only a message. The count of three windows, one
    // for each case above, confirms that no list opened here.
    choose("osszeg");
    click(panel_->valueBox);
    pressKey(host_form_, Qt::Key_F12);
    settle();
    EXPECT_EQ(host_.messages().last(), QStringLiteral("Nincs beállított törzskapcsolata!\nSZAMLA.OSSZEG"));
    EXPECT_EQ(modals_, 3);
}

// Rows are numbered from 0 in clickCondition() but from 1 in recno(), so record 1 below is the row
// that clickCondition(0) selects.
TEST_F(SzurPanel, AddAndDeleteKeepOneEmptyRowAtLeast)
{
    click(panel_->deleteButton);
    EXPECT_EQ(conditions(), QStringList{"|||"}) << "a row without a field stays";
    choose("osszeg");
    choose("datum");
    click(panel_->addButton);
    click(panel_->addButton);
    EXPECT_EQ(conditions().size(), 3) << "one empty row is added, not two";
    // Row 1 is the date condition between the amount and the empty row, so those two remain after
    // the delete.
    clickCondition(1);
    click(panel_->deleteButton);
    EXPECT_EQ(conditions(), (QStringList{"Összeg|=|0|És", "|||"}));
    EXPECT_EQ(sel().recno(), 1) << "back on the first condition";
    clickCondition(0);
    click(panel_->deleteButton);
    EXPECT_EQ(conditions(), QStringList{"|||"});
}

TEST_F(SzurPanel, CustomExpressionIsCheckedBeforeItIsAdded)
{
    struct Case {
        const char *text;
        const char *message;  // '' added
    } const cases[] = {
        {"", "Üres az egyedi szűrőfeltétel!"},
        {"osszeg + 1", "Logikai kifejezést kell megadni! Ez nem az!"},
        {"osszeg >", "Logikai kifejezést kell megadni! Ez nem az!"},
        {"xseek_select('a', 'b', 'c', 'd')", "Logikai kifejezést kell megadni! Ez nem az!"},
        {"osszeg > 100 .AND. datum > {^2024.01.01}", ""},
        {"_SZAMLA.osszeg > 0", ""},
    };
    int added = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Messages pile up over the cases, so they are cleared for the exact comparison below.
        host_.clear();
        typeInto(panel_->customText, QString::fromLatin1(c.text));
        click(panel_->customButton);
        if (*c.message) {
            EXPECT_EQ(host_.messages(), QStringList{QString::fromUtf8(c.message)});
            continue;
        }
        EXPECT_TRUE(host_.messages().isEmpty()) << host_.messages().join(u'|').toStdString();
        // Only accepted expressions count, which shows that a refused one leaves no row behind.
        // The first accepted one fills the blank row, so the size is 1 and then 2.
        ++added;
        EXPECT_EQ(conditions().size(), added);
        // An expression row has neither relation nor connector, so those two places stay empty
        // between the bars.
        EXPECT_EQ(conditions().last(), QStringLiteral("egyedi kifejezés||") + QString::fromLatin1(c.text) + u'|');
        EXPECT_TRUE(rows::flag(sel(), "generalt"));
        EXPECT_EQ(rows::text(sel(), "strunev"), QStringLiteral("SZAMLA"));
    }
    // The joined result's filter takes them; a table's filter does not.
    EXPECT_EQ(panel_->felt_gen(kJoinedResult, false).felt.count(QStringLiteral(".AND.")), 2);
    EXPECT_TRUE(panel_->felt_gen(QStringLiteral("SZAMLA"), true).felt.isEmpty());
}

TEST_F(SzurPanel, ExpressionRowAsksForItsExpressionInTheBuilder)
{
    typeInto(panel_->customText, QStringLiteral("osszeg > 1"));
    click(panel_->customButton);
    // The expression is emptied by hand, since it is a row without one that makes the click on the
    // value box open the builder.
    rows::put(sel(), "ertek", QString());
    panel_->refresh();
    QStringList seen;
    // Both attempts belong in one action, because answerModal() never answers the same window
    // twice and the dialog stays open after the refusal.
    inModal([&seen](QWidget *w) {
        auto *builder = qobject_cast<expression_builder *>(w);
        ASSERT_NE(builder, nullptr);
        seen << builder->windowTitle();
        builder->expressionBox->setFocus();
        typeText(builder, QStringLiteral("osszeg"));
        pressKey(builder, Qt::Key_Return);  // not logical: refused, the dialog stays
        seen << QString::number(builder->isVisible());
        // The refused text is still in the box, so this continues it to "osszeg > 5".
        typeText(builder, QStringLiteral(" > 5"));
        pressKey(builder, Qt::Key_Return);
    });
    click(panel_->valueBox);
    settle();
    EXPECT_EQ(seen, (QStringList{"Logikai kifejezés", "1"}));
    EXPECT_EQ(host_.messages(), QStringList{"Logikai kifejezést kell megadni! Ez nem az!\n Próbálja újra"});
    EXPECT_EQ(rows::text(sel(), "ertek"), QStringLiteral("osszeg > 5"));
}

}  // namespace
}  // namespace tav::test
