/*
 * Exercises a list lookup against a PARTNER table of sixteen names. A caller form holds the
 * dictionary and the list in its data scope, and each lookup form is given that same scope, so the
 * tests read much of the outcome from the caller's list rather than from the form. A form is
 * either shown modeless and driven step by step, or run modal with the user's part handed over
 * beforehand, because the modal call returns only once the form has closed. The dictionary is read
 * into the scope once in SetUp, so a test that changes it afterwards has to read it again.
 */
#include "entry/a_kgrid.h"
#include "entry/ker_form.h"
#include "entry/kgrid_init.h"
#include "entry/rendez.h"
#include "entry_fixture.h"
#include "foundation/base_controls.h"
#include "foundation/call_sql.h"
#include "foundation/user_input.h"
#include "platform/result_set_fixture.h"
#include "platform/rows/data_scope.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>

// gtest finds these overloads by argument-dependent lookup, and the Qt types live in the global
// namespace, so they have to stay outside tav. With them a failed comparison prints readable text,
// a list joined by bars, instead of raw character units.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &texts, std::ostream *os) { *os << texts.join(u'|').toStdString(); }

namespace tav {
namespace {

using namespace testing;

// The order matters as much as the names: a name's place, counted from 1, becomes its partnerid
// and its record number, so Gulyás is 3. Adding, moving or respelling a name shifts the sort
// order, the counts of the contains search, the rows a page key reaches and the dates, all of
// which are written out in the tests.
const char *const kNames[] = {"Csonka", "Cukor", "Gulyás", "Gyuris", "Nyitrai", "Nagy", "Szabó", "Sós",
                              "Zsigmond", "Zoltán", "Kovács", "Kovách", "vitéz Pál", "ABC Kft", "Dzsida", "Dávid"};

// The caller: a plain form whose scope holds the dictionary and the list.
class KerForm : public test::EntryFormTest {
protected:
    void SetUp() override
    {
        EntryFormTest::SetUp();
        QString rows;
        int i = 0;
        for (const char *name : kNames) {
            ++i;
            // With i starting at 1, Csonka gets varosid 2, szulvaros 1 and the date 2024-02-05.
            // Odd rows carry the towns 2 and 1, even rows 1 and 2, so the two fields always differ
            // and a test can tell the two joins apart. The month is i % 12 + 1: row 9 falls in
            // October, row 11 in December, row 12 in January.
            rows += QStringLiteral("%1('%2', %3, %4, '2024-%5-05')")
                        .arg(rows.isEmpty() ? "" : ",", QString::fromUtf8(name))
                        .arg(i % 2 + 1)
                        .arg(i % 2 == 0 ? 2 : 1)
                        .arg(i % 12 + 1, 2, 10, QChar(u'0'));
        }
        // A partner table of the test's own in place of the demo's.
        sql(QStringLiteral("drop table partner;"
                           "create table partner (partnerid integer primary key autoincrement, nev varchar(30), "
                           "varosid int, szulvaros int, belepes date);"
                           "insert into varosok (varosnev) values ('Szeged'), ('Pécs');"
                           "insert into partner (nev, varosid, szulvaros, belepes) values ") + rows);
        // Both town fields link to varosok by the same key and show the same name field, which
        // forces the list statement to bring one table in twice.
        describe(QStringLiteral("PARTNER"), {{"partnerid", "I", 10, 0, "I"},
                                             {"nev", "C", 30},
                                             {"varosid", "I", 10, 0, "", "varosok", "varosid", "varosnev"},
                                             {"szulvaros", "I", 10, 0, "", "varosok", "varosid", "varosnev"},
                                             {"belepes", "D", 8}});
        sql(QStringLiteral("update tlt set fejlec = 'Partnerek' where strunev = 'PARTNER';"
                           "update mlt set fejlec = 'Név' where field_name = 'nev'"));
        // The caller reads tlt and mlt only after the captions above are in the database; copies
        // taken earlier would lack Partnerek, which the window title is built from.
        caller_.reset(a_form::create(new a_form));
        const SqlCaller scope{&caller_->dataScope(), nullptr};
        ASSERT_TRUE(call_sql(scope, QStringLiteral("select * from tlt"), QStringLiteral("tlt")));
        ASSERT_TRUE(call_sql(scope, QStringLiteral("select * from mlt"), QStringLiteral("mlt")));
    }
    void TearDown() override
    {
        // The caller goes first, while the base fixture it was opened under is still standing.
        caller_.reset();
        EntryFormTest::TearDown();
    }
    ResultSet *list() const { return caller_->dataScope().set(QStringLiteral("PARTNER")).get(); }
    QString current(const char *field = "nev") const
    {
        // The display form is compared, so a date reads 2024.10.05 here although it was inserted
        // with hyphens; trimming drops the padding of character fields.
        return list()->value(QString::fromLatin1(field))->toDisplayString().trimmed();
    }
    // The form shown modeless, for searching.
    std::unique_ptr<ker_form> open(FormArguments arguments = {})
    {
        if (arguments.isEmpty())
            arguments = {QStringLiteral("PARTNER"), QStringLiteral("PARTNER"), true, false, QStringLiteral("nev")};
        // The form works in the caller's own scope, which is why list() sees every move it makes.
        // The checks below are EXPECT and not ASSERT, because gtest's fatal checks cannot be used
        // in a function that returns a value.
        std::unique_ptr<ker_form> form(
            static_cast<ker_form *>(a_form::create(new ker_form(arguments, nullptr, caller_->sharedDataScope()))));
        EXPECT_TRUE(form);
        EXPECT_TRUE(showAndActivate(form.get()));
        EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.messages().join(u'|').toStdString();
        return form;
    }
    // The form run modal as the callers run it; `act` is the user's part.
    template <class Act>
    int pick(const FormArguments &arguments, Act act)
    {
        // The handler has to be in place before pick is called, since pick blocks in the modal
        // loop. For the same reason `act` must end by closing the form, with Return, Escape or the
        // choose button. A failed ASSERT in here leaves only the lambda, not the test.
        test::whenModalShown([act](QWidget *w) {
            auto *form = qobject_cast<ker_form *>(w);
            ASSERT_NE(form, nullptr);
            EXPECT_TRUE(QTest::qWaitForWindowActive(form));
            act(form);
        });
        return ker_form::pick(*caller_, arguments);
    }

    std::unique_ptr<a_form> caller_;
};

TEST_F(KerForm, PrefixSearchUnderHungarianCollation)
{
    auto form = open();
    struct Case {
        const char *typed;
        const char *found;  // the marked row afterwards
        const char *box;    // what the search box keeps
        bool notice;
    };
    // A miss is traced by Kox: K and Ko both mark Kovách, the first of the Ko names, then x
    // matches nothing, so the box falls back to Ko, the mark stays and a notice is given. Q misses
    // at its first letter, which leaves an empty box and the top row, ABC Kft.
    const Case cases[] = {
        {"Kovác", "Kovách", "Kovác", false},  // h sorts before s
        {"Kovács", "Kovács", "Kovács", false},
        {"abc", "ABC Kft", "abc", false},     // tried again in upper case
        {"Kox", "Kovách", "Ko", true},        // a miss drops the last letter and stays
        {"vitéz ", "vitéz Pál", "vitéz ", false},   // a trailing space is kept
        {"Gy", "Gyuris", "Gy", false},
        {"Dz", "Dzsida", "Dz", false},
        {"Zs", "Zsigmond", "Zs", false},
        {"Q", "ABC Kft", "", true},
    };
    for (const Case &c : cases) {
        // Box, mark and recorded notices all carry over from the case before. Without this reset
        // the next text would be added to the old one, a miss would stay on the old row, and an
        // earlier notice would be counted again.
        form->A_textbox1->clear();
        list()->goTop();
        ui_.clear();
        typeText(form.get(), QString::fromUtf8(c.typed));
        EXPECT_EQ(current(), QString::fromUtf8(c.found)) << c.typed;
        EXPECT_EQ(form->A_textbox1->text(), QString::fromUtf8(c.box)) << c.typed;
        EXPECT_EQ(form->rec_ker(), list()->recno()) << c.typed;
        EXPECT_EQ(!ui_.calls(ScriptedUiHost::Kind::Notice).isEmpty(), c.notice) << c.typed;
        if (c.notice) {
            EXPECT_EQ(ui_.calls(ScriptedUiHost::Kind::Notice).front().text, QStringLiteral("Nem találom .."));
        }
        EXPECT_EQ(form->A_textbox1->cursorPosition(), form->A_textbox1->text().size()) << c.typed;
    }
    // The list reads in Hungarian order: c before cs, d before dzs, g before gy, n before ny, s before sz, z before zs.
    QStringList order;
    for (int recno : list()->visibleRecnos())
        order.append(list()->store()->value(recno - 1, list()->fieldIndex(QStringLiteral("nev"))).text().trimmed());
    EXPECT_EQ(order, qsl({"ABC Kft", "Cukor", "Csonka", "Dávid", "Dzsida", "Gulyás", "Gyuris", "Kovách",
                          "Kovács", "Nagy", "Nyitrai", "Sós", "Szabó", "vitéz Pál", "Zoltán", "Zsigmond"}));
    EXPECT_EQ(form->V_label1->text(), QStringLiteral("Keresett név")) << "the sort column's caption";
}

TEST_F(KerForm, NumberAndDateKeys)
{
    auto form = open();
    // By the identity: the number the text spells.
    clickAt(form->a_kgrid1->horizontalHeader()->viewport(),
            {form->a_kgrid1->columnViewportPosition(0) + 5, form->a_kgrid1->horizontalHeader()->height() / 2});
    // Typing goes on in the same box: 12 finds partner 12, and the 7 makes it 127, beyond the
    // sixteen rows.
    typeText(form.get(), QStringLiteral("12"));
    EXPECT_EQ(current("partnerid"), QStringLiteral("12"));
    typeText(form.get(), QStringLiteral("7"));
    EXPECT_EQ(current("partnerid"), QStringLiteral("12")) << "no partner 127: the list stays";
    EXPECT_EQ(form->A_textbox1->text(), QStringLiteral("127")) << "only a text key loses the letter";

    // By the date: the first date the text can begin.
    form->A_textbox1->clear();
    const int dateColumn = 6;  // partnerid, nev, varosid, szulvaros, belepes, varosnev, varosnev_2
    ASSERT_EQ(form->a_kgrid1->columnModel()->columns()[dateColumn - 2].field.toLower(), QStringLiteral("partner.belepes"));
    // The date stands fifth in the grid: the check above reads it at index 4, counted from zero,
    // while change_index takes 5, counted from one.
    form->a_kgrid1->change_index(dateColumn - 1);
    typeText(form.get(), QStringLiteral("2024.1"));
    // 2024.1 can begin dates in October, November and December, and the earliest of them is
    // marked. January does not qualify, as it is written 2024.01. The added 2 leaves December
    // alone.
    EXPECT_EQ(current("belepes"), QStringLiteral("2024.10.05"));
    typeText(form.get(), QStringLiteral("2"));
    EXPECT_EQ(current("belepes"), QStringLiteral("2024.12.05"));
}

TEST_F(KerForm, ContainsSearchNarrowsWithCaseRespected)
{
    auto form = open();
    clickAt(form->A_check1, {5, form->A_check1->height() / 2});
    ASSERT_TRUE(form->A_check1->isChecked());
    struct Step {
        const char *typed;
        int rows;
    };
    // The counts follow from the names with case and accent respected: o is in Csonka, Cukor,
    // Zsigmond, Zoltán, Kovács and Kovách, ó only in Szabó and Sós. K is in Kovács, Kovách and ABC
    // Kft but not in Cukor, and kft misses because the name has a capital K.
    for (const Step s : {Step{"o", 6}, Step{"ó", 2}, Step{"K", 3}, Step{"kft", 0}}) {
        form->A_textbox1->clear();
        typeText(form.get(), QString::fromUtf8(s.typed));
        EXPECT_EQ(int(list()->visibleRecnos().size()), s.rows) << s.typed;
        EXPECT_EQ(form->a_kgrid1->model()->rowCount(), s.rows) << s.typed;
    }
    form->A_textbox1->clear();
    typeText(form.get(), QStringLiteral("a'b"));
    EXPECT_TRUE(list()->visibleRecnos().empty()) << "a quote is only a character";
    // Two different calls: the first is the form's own method, which closes it, the second makes
    // the unique_ptr give up the pointer without deleting the form.
    form->release();
    form.release();
    EXPECT_EQ(list()->visibleRecnos().size(), std::size(kNames)) << "closing removes the filter";
}

TEST_F(KerForm, ResultsAndMovingKeys)
{
    const FormArguments plain = {QStringLiteral("PARTNER"), QStringLiteral("PARTNER"), true, false, QStringLiteral("nev")};
    // The return value tells the endings apart: -1 for choosing with no row marked, 0 for Escape,
    // otherwise the record number of the chosen row.
    EXPECT_EQ(pick(plain, [](ker_form *f) { pressKey(f, Qt::Key_Return); }), -1) << "nothing marked yet";
    EXPECT_EQ(publicVariables().rec_ker.toInt(), -1);
    EXPECT_EQ(pick(plain, [](ker_form *f) { pressKey(f, Qt::Key_Escape); }), 0);

    FormArguments sought = plain;
    // The two empty strings hold the places of the arguments for the list statement and the one
    // after it. The last pair names a field and the value to start on, so Return at once takes
    // partner 3.
    sought << QString() << QString() << QStringLiteral("partnerid") << QStringLiteral("3");
    EXPECT_EQ(pick(sought, [](ker_form *f) { pressKey(f, Qt::Key_Return); }), 3);
    EXPECT_EQ(current(), QStringLiteral("Gulyás"));

    struct Moves {
        std::vector<Qt::Key> keys;
        const char *marked;
    };
    // The page moves can be checked against the sorted list, where a page is six rows. End is row
    // 16, Zsigmond, and PageUp lands on row 10, Nagy; Home and PageDown reach row 7, and Down goes
    // on to row 8, Kovách. Moves past either end stop at the first or last row.
    const Moves moves[] = {
        {{Qt::Key_End, Qt::Key_Down}, "Zsigmond"},
        {{Qt::Key_End, Qt::Key_PageUp}, "Nagy"},
        {{Qt::Key_Home, Qt::Key_PageDown, Qt::Key_Down}, "Kovách"},
        {{Qt::Key_End, Qt::Key_Up, Qt::Key_PageDown}, "Zsigmond"},
        {{Qt::Key_Home, Qt::Key_Up}, "ABC Kft"},
    };
    for (const Moves &m : moves) {
        const int chosen = pick(plain, [&m](ker_form *f) {
            for (Qt::Key k : m.keys)
                pressKey(f, k);
            clickAt(f->chooseButton, f->chooseButton->rect().center());
        });
        EXPECT_EQ(current(), QString::fromUtf8(m.marked));
        EXPECT_EQ(chosen, list()->recno());
    }
}

TEST_F(KerForm, OpeningCaptionFirstOrderAndPlainLists)
{
    auto form = open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Partnerek keresés"));
    EXPECT_EQ(list()->orderName(), QStringLiteral("nev")) << "a field name clicks its header";
    EXPECT_EQ(form->a_kgrid1->headerMarker(2), a_kgrid::marker::up);
    // The old form is destroyed before the list is touched. An assignment alone would open the
    // next form first, and for a while two forms would work on the one list.
    form.reset();

    // A tag of that name is taken as it is; no order at all sorts by the first column.
    list()->index(IndexTagDefinition::on(QStringLiteral("fordit"), fieldKey(QStringLiteral("nev")), true));
    // The third argument is false here, so the list already in the scope is used again and the tag
    // just added to it survives. The tag runs backwards, hence Zsigmond on top.
    form = open({QStringLiteral("PARTNER"), QStringLiteral("PARTNER"), false, false, QStringLiteral("fordit")});
    EXPECT_EQ(current(), QStringLiteral("Zsigmond"));
    form.reset();
    list()->setOrder(0);
    form = open({QStringLiteral("PARTNER"), QStringLiteral("PARTNER"), false, false});
    EXPECT_EQ(list()->orderName().toLower(), QStringLiteral("partnerid"));
    form.reset();

    // The caller's own statement: the fields headed by their lower-case names.
    form = open({QStringLiteral("PARTNER"), QStringLiteral("PARTNER"), true, false, QString(),
                 QStringLiteral("select nev as Neve, partnerid as Kod from partner where partnerid < 4")});
    EXPECT_EQ(list()->recCount(), 3);
    EXPECT_EQ(form->a_kgrid1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("neve"));
    EXPECT_EQ(form->a_kgrid1->width(), form->width() - 20);

    // F8 opens the sort-order dialog over the list and empties the box.
    typeText(form.get(), QStringLiteral("Cs"));
    QString sortedSet;
    // Set up before F8 is pressed, because the key press does not return while the dialog is open.
    // The name of the dialog's current set is copied out for the check that follows, as the dialog
    // may be gone by then.
    test::whenModalShown([&](QWidget *w) {
        auto *dialog = qobject_cast<rendez *>(w);
        ASSERT_NE(dialog, nullptr);
        sortedSet = dialog->dataScope().currentAlias();
        clickAt(dialog->Command2, dialog->Command2->rect().center());
    });
    pressKey(form.get(), Qt::Key_F8);
    EXPECT_EQ(sortedSet.toUpper(), QStringLiteral("PARTNER"));
    EXPECT_TRUE(form->A_textbox1->text().isEmpty());
}

TEST_F(KerForm, TheOlderColumnBuilderWidensTheFormForItsGrid)
{
    auto form = open();
    // A width too small for the five columns, so that the width checked below can only come from
    // the builder.
    form->resize(300, form->height());
    ASSERT_TRUE(kgrid_init().start(QStringLiteral("PARTNER"), QStringLiteral("struk2"), form.get()));
    a_kgrid *grid = form->a_kgrid1;
    EXPECT_EQ(grid->columnModel()->columnCount(), 5) << "the dictionary's rows, not the joined names";
    // The grid takes 34 pixels beyond its columns and is held to maxGridWidth; the form then adds
    // 30 around it.
    int total = 34;
    for (int c = 0; c < 5; ++c)
        total += grid->columnWidth(c);
    EXPECT_EQ(form->width(), std::min(total, kgrid_init::maxGridWidth) + 30);
    EXPECT_EQ(form->Command5->x(), form->width() - 154) << "the buttons laid out again";
}

TEST_F(KerForm, ListStatementReadsViewsAndAliasesRepeatedMasters)
{
    auto form = open();
    // Both links to varosok come in, the second under a name of its own.
    EXPECT_EQ(form->listStatement(),
              QStringLiteral("select PARTNER.*,varosok.varosnev,varosok_2.varosnev as varosnev_2 from PARTNER"
                             " left join varosok ON PARTNER.varosid=varosok.varosid"
                             " left join varosok varosok_2 ON PARTNER.szulvaros=varosok_2.varosid where 1=1"));
    list()->go(1);  // Csonka: varosid 2, szulvaros 1
    EXPECT_EQ(current("varosnev"), QStringLiteral("Pécs"));
    EXPECT_EQ(current("varosnev_2"), QStringLiteral("Szeged"));
    form.reset();

    // A year-dependent table and a master kept per year read their views; '-' joins nothing.
    sql(QStringLiteral("update tlt set evfuggo = 1 where strunev = 'PARTNER';"
                       "update mlt set torzshely = 'E' where field_name = 'varosid';"
                       "update mlt set torzsother = '-' where field_name = 'szulvaros'"));
    const SqlCaller scope{&caller_->dataScope(), nullptr};
    // The scope still holds the copies read in SetUp, so the changed rows count only after both
    // tables are read again.
    ASSERT_TRUE(call_sql(scope, QStringLiteral("select * from tlt"), QStringLiteral("tlt")));
    ASSERT_TRUE(call_sql(scope, QStringLiteral("select * from mlt"), QStringLiteral("mlt")));
    // This form is built directly, without a_form::create, and never opened. What an opening would
    // have prepared, the table name and the struk2 rows, is therefore supplied by hand before the
    // statement is asked for.
    ker_form view({QStringLiteral("PARTNER"), QStringLiteral("PARTNER")}, nullptr, caller_->sharedDataScope());
    view.strunev = QStringLiteral("PARTNER");
    caller_->dataScope().close(QStringLiteral("struk2"));
    ASSERT_TRUE(call_sql(scope, QStringLiteral("select * from mlt where strunev = 'PARTNER'"), QStringLiteral("struk2")));
    EXPECT_EQ(view.listStatement(),
              QStringLiteral("select Vw_PARTNER2026.*,Vw_varosok2026.varosnev from Vw_PARTNER2026"
                             " left join Vw_varosok2026 ON Vw_PARTNER2026.varosid=Vw_varosok2026.varosid where 1=1"));
}

// A maintenance form that adds a partner, as a user would there, and closes.
class partner_karb : public a_form {
public:
    // The program creates this form through the class registry and the test never holds it, so the
    // arguments are kept in a static member for reading afterwards.
    partner_karb(const FormArguments &arguments, QWidget *parent) : a_form(parent) { opened = arguments; }
    static inline FormArguments opened;
};

TEST_F(KerForm, RowsAddedInMaintenanceAreListedAndMarked)
{
    // The program's maintenance form of the table (the state guard takes it away after the test).
    registerFormClass<partner_karb>(QStringLiteral("PARTNER"));
    ASSERT_TRUE(ClassRegistry::instance().contains(QStringLiteral("PARTNER")));
    struct Case {
        const char *what;
        bool nyitni;  // the second opening of a lookup finds its list loaded
        bool byKey;   // F5 rather than the button
    };
    int added = 0;
    for (const Case c : {Case{"first opening, button", true, false}, Case{"list already loaded, F5", false, true}}) {
        const QString name = QStringLiteral("Új partner %1").arg(++added);
        const FormArguments arguments = {QStringLiteral("PARTNER"), QStringLiteral("PARTNER"), c.nyitni, true,
                                         QStringLiteral("nev"), QString(), QString(), QStringLiteral("partnerid"), QString()};
        // Emptied for each case, or the second would still see the arguments of the first.
        partner_karb::opened.clear();
        const int chosen = pick(arguments, [&](ker_form *f) {
            // A second handler, nested in the first: it must be waiting before the button or F5
            // opens the maintenance form on top of the lookup. The new row gets a name and no
            // towns, and is listed all the same because the towns come in by left joins.
            test::whenModalShown([&](QWidget *karb) {
                sql(QStringLiteral("insert into partner (nev) values ('%1')").arg(name));
                static_cast<a_form *>(karb)->release();
            });
            if (c.byKey)
                pressKey(f, Qt::Key_F5);
            else
                clickAt(f->Command3, f->Command3->rect().center());
            EXPECT_FALSE(f->was_karb) << c.what;
            EXPECT_EQ(f->focusWidget(), f->chooseButton) << c.what;
            clickAt(f->chooseButton, f->chooseButton->rect().center());
        });
        // The button passes the table name and F5 passes nothing. Empty arguments would also be
        // seen if no form had opened, so for F5 it is the check on the new name that proves it
        // did.
        EXPECT_EQ(partner_karb::opened, c.byKey ? FormArguments{} : FormArguments{QStringLiteral("PARTNER")}) << c.what;
        EXPECT_EQ(current(), name) << c.what << ": the newest row is marked, whatever the order";
        EXPECT_EQ(chosen, list()->recno()) << c.what;
    }
}

}  // namespace
}  // namespace tav
