/*
 * Drives the lookup control through clicks and key presses on a shown form, with the partner table
 * in SQLite. A pick list comes up as the active modal window, so a 5 ms timer in the fixture
 * watches for it, records the row and order it opened with, then plays the next queued action or
 * cancels it. A test therefore queues its action with inList() before the keystroke that opens the
 * list, lets settle() run the events, and then reads the boxes, the edit buffer and the count of
 * opened lists. newHost() resets the form and that bookkeeping between cases.
 */
#include "controls_fixture.h"
#include "entry/a_ker.h"
#include "entry/a_kgrid.h"
#include "entry/ker_form.h"
#include "entry_fixture.h"
#include "foundation/call_sql.h"
#include "foundation/user_input.h"

#include <QApplication>
#include <QHeaderView>
#include <QTimer>
#include <deque>
#include <functional>

// googletest finds this overload by argument-dependent lookup, so it stands in the global
// namespace beside QString. Moved into tav, it would no longer be found.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace tav {
namespace {

using namespace testing;

// A data-entry host over SQLite whose edit buffer holds a partner's id, code
// and name, with a lookup over the server's partner table.
class KerLookup : public test::EntryFormTest {
protected:
    void SetUp() override
    {
        EntryFormTest::SetUp();
        registerSearchForm();
        // Two masters: kpartner for most tests, and cikk, which is the host form's own list table
        // and so serves the test where lookup and form share one table.
        sql(QStringLiteral("create table kpartner (partnerid integer primary key, kod varchar(6), nev varchar(30));"
                           "insert into kpartner values (1, 'P1', 'Alfa'), (2, 'P2', 'Béta'), (3, 'P3', 'Gamma');"
                           "create table cikk (kod varchar(6), nev varchar(20));"
                           "insert into cikk values ('A1', 'első'), ('B2', 'második'), ('C3', 'harmadik')"));
        newHost();
        // With poll_ as the context object the connection ends with the timer, so the captured
        // this is not called after the fixture is gone.
        QObject::connect(&poll_, &QTimer::timeout, &poll_, [this] { answerList(); });
        poll_.start(5);
    }
    void TearDown() override
    {
        // The timer stops before the form is deleted, so no tick can look at a list while the form
        // is being torn down.
        poll_.stop();
        delete form_;
        form_ = nullptr;
        EntryFormTest::TearDown();
    }

    // A new host form; the lists opened so far are forgotten.
    void newHost()
    {
        // form_ is null on the first call from SetUp, where the delete does nothing. Later calls
        // drop the old form with its child widgets, so pointers from an earlier lookup() are dead
        // after this.
        delete form_;
        form_ = new entry_form;
        // The name "t" matters: the boxes are bound to "t.partnerid", "t.kod" and "t.nev". The
        // blank row appended below gives those bindings a record to write to.
        form_->buffer = form_->dataScope().create(
            QStringLiteral("t"), {field("partnerid", Type::Numeric, 10), field("kod", Type::Character, 6),
                                  field("nev", Type::Character, 30)});
        form_->buffer->appendBlank();
        acts_.clear();
        opened_ = 0;
        ui_.clear();
    }

    // Adds the field, the lookup and a follow-up box, then creates and shows the form. It is
    // called once per host, since a second call would add the same field again. The flags go into
    // the definition of partnerid; "K" makes that field required.
    a_ker *lookup(int type = 3, const char *flags = "")
    {
        form_->addField({"partnerid", "N", 10, flags});
        auto *ker = new a_ker(form_);
        ker->torzs = QStringLiteral("kpartner");
        ker->torzsid = QStringLiteral("partnerid");
        ker->torzskod = QStringLiteral("kod");
        // Set on purpose to a name kpartner does not have. The first test expects it to read "nev"
        // once the form is created, taken from the binding of the name box.
        ker->torzsnev = QStringLiteral("partnev");
        ker->ker_type = type;
        ker->A_ktextbox1->setControlSource(QStringLiteral("t.partnerid"));
        ker->A_ktextbox2->setControlSource(QStringLiteral("t.kod"));
        ker->A_textbox1->setControlSource(QStringLiteral("t.nev"));
        ker->setGeometry(20, 20, 300, 24);
        ker->a_kerbtn->setEnabled(true);  // the host's part outside browse mode
        // Created after the lookup, because Qt's default tab order follows the order of creation.
        // Tab out of the lookup must land here.
        after_ = new a_ktextbox(form_);   // where Tab goes
        after_->setGeometry(20, 60, 100, 24);
        // EXPECT rather than ASSERT, since googletest's fatal assertions return without a value
        // and this function returns a pointer.
        EXPECT_TRUE(a_form::create(form_));
        EXPECT_TRUE(showAndActivate(form_));
        return ker;
    }

    // What the user does in the next pick lists, in turn; a list nobody
    // planned for is cancelled.
    void inList(std::function<void(ker_form *)> act) { acts_.push_back(std::move(act)); }
    static void choose(ker_form *list) { pressKey(list, Qt::Key_Return); }
    static void cancel(ker_form *list) { pressKey(list, Qt::Key_Escape); }

    void answerList()
    {
        // Most ticks find no list and return at once. The comparison with answered_ comes last
        // because qWaitForWindowActive runs the event loop, where a nested tick may already have
        // answered this same list.
        auto *list = qobject_cast<ker_form *>(QApplication::activeModalWidget());
        if (!list || !list->isVisible() || !QTest::qWaitForWindowActive(list) || list == answered_)
            return;
        // Marked before the action runs, so ticks that arrive while its key presses are processed
        // do not answer the list a second time.
        answered_ = list;
        ++opened_;
        const std::shared_ptr<ResultSet> set = list->dataScope().set(list->filenev);
        // Row and order are taken before the action can change them. Record numbers start at 1, so
        // 0 stands for a missing set or one without a current row.
        shownOn_ = set && !set->eof() ? set->recno() : 0;
        shownOrder_ = set ? set->orderName() : QString();
        // The action is copied out and removed from the queue before it runs. Popping it therefore
        // does not destroy the function being called, and a list opened during the action would
        // take the next entry.
        std::function<void(ker_form *)> act = acts_.empty() ? cancel : acts_.front();
        if (!acts_.empty())
            acts_.pop_front();
        act(list);
    }
    // The deferred steps and any list they open run.
    static void settle()
    {
        // At least 50 ms in ten short waits, several periods of the 5 ms timer, so that a deferred
        // lookup can open its list and the timer can answer it.
        for (int i = 0; i < 10; ++i)
            QTest::qWait(5);
    }
    // Replaces the content of a box the way a user does and leaves it with Tab, which is what
    // starts the lookup. The box must be a QLineEdit, as the cast is unchecked. A failed ASSERT
    // here ends only this helper, not the calling test.
    void typeInto(QWidget *box, const char *text)
    {
        ASSERT_TRUE(showAndActivate(form_));  // the window manager's part after a list
        clickAt(box, box->rect().center());
        box->setFocus();
        static_cast<QLineEdit *>(box)->selectAll();
        pressKey(form_, Qt::Key_Backspace);
        typeText(form_, QString::fromUtf8(text));
        pressKey(form_, Qt::Key_Tab);
        settle();
    }
    // Trimmed, so that blanks padding a fixed-width character field do not decide a comparison.
    QString shown(a_textbox *box) const { return box->text().trimmed(); }

    entry_form *form_ = nullptr;
    a_ktextbox *after_ = nullptr;
    QTimer poll_;
    std::deque<std::function<void(ker_form *)>> acts_;
    // A QPointer, so it turns null when the list is destroyed. A later list that happens to get
    // the same address is then not taken for one already answered.
    QPointer<ker_form> answered_;
    int opened_ = 0;
    int shownOn_ = 0;
    QString shownOrder_;
};

// Typing 2 must fill "Béta" and "P2" with no list opened. The name is checked in the buffer as
// well as in the box, since only the buffer shows that the bound field was written.
TEST_F(KerLookup, KnownIdFillsNameAndCodeWithoutAList)
{
    a_ker *ker = lookup();
    EXPECT_EQ(ker->torzsnev, QStringLiteral("nev")) << "the name field comes from the name box's binding";
    typeInto(ker->A_ktextbox1, "2");
    EXPECT_EQ(opened_, 0);
    EXPECT_EQ(shown(ker->A_textbox1), QStringLiteral("Béta"));
    EXPECT_EQ(shown(ker->A_ktextbox2), QStringLiteral("P2"));
    EXPECT_EQ(form_->buffer->value(QStringLiteral("nev"))->text().trimmed(), QStringLiteral("Béta"));
    EXPECT_TRUE(after_->hasFocus());

    // Once the pick list stands open, a lookup reads it and sends nothing:
    // with the server's table gone a statement would fail.
    inList(choose);
    // Backtab leads from the follow-up box back into the lookup, and F12 opens the list there.
    // Return then picks a row and leaves the list's set open for the next lookup.
    pressKey(form_, Qt::Key_Backtab);
    pressKey(form_, Qt::Key_F12);
    settle();
    EXPECT_EQ(opened_, 1);
    sql(QStringLiteral("drop table kpartner"));
    typeInto(ker->A_ktextbox1, "3");
    EXPECT_EQ(opened_, 1);
    EXPECT_EQ(shown(ker->A_textbox1), QStringLiteral("Gamma"));
    EXPECT_EQ(shown(ker->A_ktextbox2), QStringLiteral("P3"));
    EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.messages().join(u'|').toStdString();
}

TEST_F(KerLookup, UnknownIdOpensTheListAndACancelLeavesNoStaleName)
{
    a_ker *ker = lookup();
    // A valid id first, so that the name box holds "Alfa". The empty name expected after 99 then
    // proves that the old name was cleared, not merely that none was written.
    typeInto(ker->A_ktextbox1, "1");
    ASSERT_EQ(shown(ker->A_textbox1), QStringLiteral("Alfa"));

    // Nothing is queued for this list, so answerList() cancels it. The typed 99 stays, marked as
    // failed.
    typeInto(ker->A_ktextbox1, "99");
    EXPECT_EQ(opened_, 1);
    EXPECT_EQ(shownOn_, 1) << "the list stands on its first row";
    EXPECT_EQ(shown(ker->A_ktextbox1), QStringLiteral("99")) << "what was typed stays";
    EXPECT_EQ(shown(ker->A_textbox1), QString()) << "no name of another row beside it";
    EXPECT_TRUE(ker->A_ktextbox1->showsFailure());
    // The caption passed in becomes part of the message, which reads "Partner: 99" at its end.
    EXPECT_FALSE(ker->check_before_save(QStringLiteral("Partner")));
    EXPECT_EQ(ui_.messages(), QStringList{QStringLiteral("Nincs ilyen tétel:Partner: 99")});

    // Picking a row from the list mends it.
    inList([](ker_form *list) {
        // Like the list before, this one opens on row 1 for an unknown id. One Down reaches row 2,
        // which gives id 2 and "Béta" in place of the typed 98.
        pressKey(list, Qt::Key_Down);
        choose(list);
    });
    typeInto(ker->A_ktextbox1, "98");
    EXPECT_EQ(opened_, 2);
    EXPECT_EQ(shown(ker->A_ktextbox1), QStringLiteral("2"));
    EXPECT_EQ(shown(ker->A_textbox1), QStringLiteral("Béta"));
    EXPECT_TRUE(ker->check_before_save(QStringLiteral("Partner")));
}

TEST_F(KerLookup, EmptyIdOpensTheListAndARequiredIdWarnsBeforeAndAfterACancel)
{
    struct Case {
        const char *flags;
        QStringList messages;
    };
    // Without flags the cancelled list leaves no message. With "K" the same warning appears twice,
    // once before the list opens and once after it is cancelled.
    const Case cases[] = {{"", {}}, {"K", {QStringLiteral("Kötelező kitölteni!"), QStringLiteral("Kötelező kitölteni!")}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        a_ker *ker = lookup(3, c.flags);
        typeInto(ker->A_ktextbox1, "");
        EXPECT_EQ(opened_, 1);
        EXPECT_EQ(ui_.messages(), c.messages);
        // Resets opened_ and the recorded messages too, so each case counts its own single list
        // and its own warnings.
        newHost();
    }
}

TEST_F(KerLookup, CodeBox)
{
    a_ker *ker = lookup(8);
    // In layout 8 the user types the code, and the id follows from it: "P3" gives 3 and "Gamma".
    typeInto(ker->A_ktextbox2, "P3");
    EXPECT_EQ(opened_, 0) << "a known code needs no list";
    EXPECT_EQ(shown(ker->A_ktextbox1), QStringLiteral("3"));
    EXPECT_EQ(shown(ker->A_textbox1), QStringLiteral("Gamma"));

    typeInto(ker->A_ktextbox2, "");
    EXPECT_EQ(opened_, 1) << "an empty code opens the list once";
    EXPECT_EQ(shown(ker->A_ktextbox1), QStringLiteral("3")) << "a cancel leaves the boxes";
    EXPECT_EQ(shown(ker->A_textbox1), QStringLiteral("Gamma"));

    // This action is not expected to run. P1 is found in the set left open by the cancelled list,
    // so opened_ stays at 1.
    inList(choose);
    typeInto(ker->A_ktextbox2, "P1");
    EXPECT_EQ(opened_, 1) << "found in the open list";
    EXPECT_EQ(shown(ker->A_textbox1), QStringLiteral("Alfa"));
}

TEST_F(KerLookup, NeedFullCodeAlwaysOpensTheList)
{
    a_ker *ker = lookup(8);
    ker->need_full = true;
    // P1 exists, yet the list must open. End moves to the last row, so getting P3 back shows that
    // the picked row won over the typed code.
    inList([](ker_form *list) {
        pressKey(list, Qt::Key_End);
        choose(list);
    });
    typeInto(ker->A_ktextbox2, "P1");
    EXPECT_EQ(opened_, 1);
    // The set stays open in the form's scope after the list has closed. Three rows show that it
    // was not narrowed to the typed P1.
    EXPECT_EQ(form_->dataScope().set(QStringLiteral("kpartner"))->recCount(), 3) << "the whole master was loaded";
    EXPECT_EQ(shown(ker->A_ktextbox2), QStringLiteral("P3"));
    EXPECT_EQ(shown(ker->A_textbox1), QStringLiteral("Gamma"));
}

TEST_F(KerLookup, ButtonPicksClearsOnRightClickAndTheListKeepsItsOrder)
{
    a_ker *ker = lookup();
    inList([](ker_form *list) {
        QHeaderView *header = list->a_kgrid1->horizontalHeader();
        // The leftmost visible section is taken as the base, and two further on is the name. The
        // click lands 4 pixels inside that section and sorts by name, so End then reaches "Gamma".
        const int nameColumn = header->logicalIndexAt(0) + 2;  // partnerid, kod, nev
        clickAt(header->viewport(), QPoint(header->sectionViewportPosition(nameColumn) + 4, header->height() / 2));
        pressKey(list, Qt::Key_End);
        choose(list);
    });
    ker->A_ktextbox1->setFocus();
    clickAt(ker->a_kerbtn, ker->a_kerbtn->rect().center());
    settle();
    ASSERT_EQ(opened_, 1);
    EXPECT_EQ(shown(ker->A_textbox1), QStringLiteral("Gamma"));
    const QString order = ker->last_search;
    EXPECT_FALSE(order.isEmpty());
    EXPECT_EQ(form_->focusWidget(), after_) << "the focus moves on after the pick";

    // A right click empties the lookup without opening a list. The numeric id box shows "0" when
    // cleared, the two character boxes show nothing.
    clickAt(ker->a_kerbtn, ker->a_kerbtn->rect().center(), Qt::RightButton);
    settle();
    EXPECT_EQ(opened_, 1);
    for (a_textbox *box : {static_cast<a_textbox *>(ker->A_ktextbox1), static_cast<a_textbox *>(ker->A_ktextbox2),
                           ker->A_textbox1})
        EXPECT_EQ(shown(box), box == ker->A_ktextbox1 ? QStringLiteral("0") : QString());

    // No action is queued, so this list is cancelled. Its order was already noted in shownOrder_
    // when it appeared, and that is what the last check compares.
    clickAt(ker->a_kerbtn, ker->a_kerbtn->rect().center());
    settle();
    EXPECT_EQ(opened_, 2);
    EXPECT_EQ(shownOrder_, order) << "the list reopens in the order chosen last";
}

TEST_F(KerLookup, LayoutsShowTheirBoxesAndTabStops)
{
    // What each layout shows and where Tab stops. A button can count as visible for Qt and still
    // be zero pixels wide: in layout 7 it is both, and Tab passes it by.
    struct Case {
        int type;
        bool id, code, button, buttonTab;
        bool buttonZeroWidth;
    };
    const Case cases[] = {
        {1, true, false, true, false, false}, {4, false, false, true, true, false},
        {5, false, false, true, true, false}, {6, false, false, true, true, true},
        {7, false, true, true, false, true},  {8, false, true, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        a_ker *ker = lookup(c.type);
        auto tabStop = [](QWidget *w) { return bool(w->focusPolicy() & Qt::TabFocus); };
        EXPECT_EQ(ker->A_ktextbox1->isVisible(), c.id);
        EXPECT_EQ(tabStop(ker->A_ktextbox1), c.id);
        EXPECT_EQ(ker->A_ktextbox2->isVisible(), c.code);
        EXPECT_EQ(tabStop(ker->A_ktextbox2), c.code);
        EXPECT_EQ(ker->a_kerbtn->isVisible(), c.button);
        EXPECT_EQ(tabStop(ker->a_kerbtn), c.buttonTab);
        EXPECT_EQ(ker->a_kerbtn->width() == 0, c.buttonZeroWidth);
        EXPECT_TRUE(ker->A_textbox1->isVisible());
        EXPECT_FALSE(tabStop(ker->A_textbox1));
        const QRect name = ker->A_textbox1->geometry();
        EXPECT_LE(name.right(), ker->width()) << "the name box stays inside";
        // lookup() adds its widgets and field to the current form, so each layout needs a fresh
        // host.
        newHost();
    }
}

TEST_F(KerLookup, LookupOverTheFormsOwnTableLeavesItsListAsItWas)
{
    form_->addField({"partnerid", "N", 10});
    // Built by hand, as lookup() is tied to kpartner. No code field is set here: the id box itself
    // holds the character key kod.
    auto *ker = new a_ker(form_);
    ker->torzs = QStringLiteral("cikk");
    ker->torzsid = QStringLiteral("kod");
    ker->torzsnev = QStringLiteral("nev");
    ker->A_ktextbox1->setControlSource(QStringLiteral("t.kod"));
    ker->A_textbox1->setControlSource(QStringLiteral("t.nev"));
    ker->setGeometry(20, 20, 300, 24);
    ASSERT_TRUE(a_form::create(form_));
    ASSERT_TRUE(showAndActivate(form_));
    // The set exists only after create(). It is given a filter that hides A1, an order and a
    // position on its last row, so that any disturbance by the lookup shows in at least one of
    // them.
    const std::shared_ptr<ResultSet> own = form_->list;
    own->setFilter(predicate([](const RowView &r) { return r.value(0).text().trimmed() != u"A1"; }));
    own->setOrder(QStringLiteral("kod"));
    own->goBottom();
    const int recno = own->recno();

    inList([](ker_form *list) {
        pressKey(list, Qt::Key_End);
        choose(list);
    });
    ker->A_ktextbox1->setFocus();
    pressKey(form_, Qt::Key_F12);
    settle();
    ASSERT_EQ(opened_, 1);
    EXPECT_EQ(shown(ker->A_textbox1), QStringLiteral("harmadik"));
    // Asked for in capitals, the scope returns the very same set object. The lookup works on a
    // second set, cikk_ker, checked at the end.
    EXPECT_EQ(form_->dataScope().set(QStringLiteral("CIKK")), own) << "the form's list is not replaced";
    EXPECT_TRUE(own->filter()) << "nor its filter taken";
    EXPECT_EQ(own->orderName(), QStringLiteral("kod"));
    EXPECT_EQ(own->recno(), recno);
    EXPECT_TRUE(form_->dataScope().used(QStringLiteral("cikk_ker")));
}

TEST_F(KerLookup, AddressBlockLooksUpTheStreetAndMasksItsBoxes)
{
    sql(QStringLiteral("insert into utcak (utcanev) values ('Fő utca'), ('Kossuth tér')"));
    // Replaces the fixture's buffer under the same name "t", now with the street's id and name.
    // This happens before the form is created, so the address block's bindings find these fields.
    form_->buffer = form_->dataScope().create(
        QStringLiteral("t"), {field("UtcaID", Type::Numeric, 10), field("UtcaNev", Type::Character, 60)});
    form_->buffer->appendBlank();
    // The six address boxes write to this set. Their object names equal its field names, which the
    // loop at the end uses to read each value back.
    const std::shared_ptr<ResultSet> k = form_->dataScope().create(
        QStringLiteral("k"), {field("Hsz", Type::Character, 3), field("HszF", Type::Character, 3),
                              field("Epulet", Type::Character, 2), field("Lepcsohaz", Type::Character, 2),
                              field("Emelet", Type::Character, 2), field("Ajto", Type::Character, 3)});
    k->appendBlank();
    auto *address = new a_cim(form_);
    address->move(20, 20);
    address->A_ker7->a_kerbtn->setEnabled(true);
    ASSERT_TRUE(a_form::create(form_));
    ASSERT_TRUE(showAndActivate(form_));

    a_ker *street = address->A_ker7;
    EXPECT_FALSE(street->A_ktextbox1->isVisible()) << "layout 5: the name and the button";
    EXPECT_TRUE(street->a_kerbtn->focusPolicy() & Qt::TabFocus);
    inList([](ker_form *list) {
        pressKey(list, Qt::Key_End);
        choose(list);
    });
    clickAt(street->a_kerbtn, street->a_kerbtn->rect().center());
    settle();
    ASSERT_EQ(opened_, 1);
    // The two streets were inserted in order, so the last row picked with End has id 2.
    EXPECT_EQ(form_->buffer->value(QStringLiteral("UtcaID"))->toInt(), 2);
    EXPECT_EQ(form_->buffer->value(QStringLiteral("UtcaNev"))->text().trimmed(), QStringLiteral("Kossuth tér"));

    // What each box lets through of the same keys.
    struct Case {
        a_ktextbox *box;
        const char *typed;
        const char *kept;
    };
    // No typed text is longer than its field, so what is missing was dropped by the mask and not
    // by the width. "12a" loses its letter in hsz, "x7" loses a leading one in hszf, while "a1b"
    // keeps all three characters in ajto and only turns to capitals.
    const Case cases[] = {
        {address->hsz, "12a", "12"},     {address->hszf, "x7", "7"},    {address->epulet, "ab", "AB"},
        {address->lepcsohaz, "b", "b"}, {address->emelet, "3", "3"},   {address->ajto, "a1b", "A1B"},
    };
    ASSERT_TRUE(showAndActivate(form_));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        // Clicking 2 pixels from the left edge puts the cursor at the start of the box. Tab
        // afterwards moves the text into the set, where it is read.
        clickAt(c.box, QPoint(2, c.box->height() / 2));
        typeText(form_, QString::fromUtf8(c.typed));
        pressKey(form_, Qt::Key_Tab);
        EXPECT_EQ(k->value(c.box->objectName())->text().trimmed(), QString::fromUtf8(c.kept));
    }
}

}  // namespace
}  // namespace tav
