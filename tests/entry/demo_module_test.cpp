/*
 * Drives the demo module's main window as a user would, through menus, right clicks, keys and
 * mouse drags, and checks the forms, the stored rows and the messages. The fixtures build on each
 * other: DemoModule loads the demo data and opens the window, DemoPartnerEditing adds the entry
 * members and the form menu helpers, and DemoPartnerList adds the grid helpers. Popups and modal
 * dialogs run inside the action that opens them, so a test installs its handler first and acts
 * afterwards. Most tests end by checking that no message came up, and failed checks print the
 * messages gathered so far.
 */
#include "../foundation/user_input.h"
#include "demo_module/demo_forms.h"
#include "entry/a_ker.h"
#include "entry/a_kgrid.h"
#include "entry/entry_members.h"
#include "entry/karb_tools.h"
#include "entry/ker_form.h"
#include "kgrid_fixture.h"
#include "entry_fixture.h"
#include "foundation/a_grid.h"
#include "foundation/base_controls.h"
#include "foundation/class_registry.h"
#include "foundation/form_windows.h"
#include "maintenance/maintenance_forms.h"
#include "platform/rows/data_scope.h"
#include "platform/state/clock.h"

#include <QApplication>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace tav {
namespace {

using testing::clickAt;
using testing::showAndActivate;
using testing::pressKey;
using testing::typeText;

// The demo module's window on the demo database, a clerk with the rights of
// both forms logged in, the booking year 2026.
class DemoModule : public test::EntryFormTest {
protected:
    void SetUp() override
    {
        EntryFormTest::SetUp();
        sql(demo::demoDataSql());
        PublicVariables &pv = publicVariables();
        pv.useridm = 2;
        // The rights are two characters with the code 1. WithoutTheRightTheFormDoesNotOpen puts
        // code 0 in their place, and the same form is then refused.
        pv.fkodjog = QString(2, QChar(1));
        // As the module registers them at its start; the state guard takes them away after each test.
        demo_module::registerDemoForms();
        window_ = std::make_unique<demo_module::DemoWindow>(QStringLiteral("DEMO,Minta Márta,***"));
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    void TearDown() override
    {
        // The window outlives the base teardown and is destroyed after it. The form area is
        // cleared last, so that an area set during this test does not carry over into the next
        // one.
        EntryFormTest::TearDown();
        window_.reset();
        setFormArea(nullptr);
    }
    // Chooses `item` of the window's menus with the mouse.
    void choose(QAction *item)
    {
        // Finds the top menu that directly holds the item, clicks it open and then clicks the
        // item. The geometry of the item is used only once the menu is visible. An item inside a
        // deeper submenu would not be found. A failed assertion leaves only this helper, not the
        // test, so callers still check that their form has opened.
        QMenuBar *bar = window_->menuBar();
        QAction *menuAction = nullptr;
        for (QAction *candidate : bar->actions())
            if (candidate->menu() && candidate->menu()->actions().contains(item))
                menuAction = candidate;
        ASSERT_TRUE(menuAction);
        testing::clickAt(bar, bar->actionGeometry(menuAction).center());
        QMenu *menu = menuAction->menu();
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        testing::clickAt(menu, menu->actionGeometry(item).center());
    }
    a_forms *openForm(const char *name) const
    {
        // Returns null when no open form has the name, and also when the form that has it is not
        // an a_forms.
        for (a_form *form : a_form::openForms())
            if (form->objectName() == QLatin1String(name))
                return qobject_cast<a_forms *>(form);
        return nullptr;
    }
    static QString shown(a_forms *form, const char *source)
    {
        for (bound_control *control : boundControls(form))
            if (control->controlSource() == QLatin1String(source))
                return dynamic_cast<QLineEdit *>(control)->text();
        return QStringLiteral("<none>");
    }
    std::unique_ptr<demo_module::DemoWindow> window_;
};

TEST_F(DemoModule, ANewUserSeesTheFirstPartnerAndReopeningReturnsToThePlace)
{
    choose(window_->partnerekAction());
    a_forms *form = openForm("partnerek");
    ASSERT_TRUE(form) << ui_.messages().join(u'|').toStdString();
    EXPECT_EQ(form->list()->recCount(), 2200);
    EXPECT_EQ(shown(form, "t.nev"), QStringLiteral("Nagy Anna"));
    EXPECT_EQ(shown(form, "t.varosnev"), QStringLiteral("Debrecen")) << "the town through the link";
    EXPECT_EQ(shown(form, "t.hitelkeret"), QStringLiteral("370000.00"));

    // The place to come back to consists of two parts: the fifth row of the list and the position
    // of the window around the form.
    form->list()->go(5);
    form->one_row_in();
    form->parentWidget()->move(60, 40);
    form->parentWidget()->close();
    // The form has to be gone before the menu is used again. While it is still open, the same menu
    // item would only bring it to the front, and the test would see the old form instead of a
    // restored one.
    ASSERT_TRUE(QTest::qWaitFor([this] { return openForm("partnerek") == nullptr; }));

    choose(window_->partnerekAction());
    form = openForm("partnerek");
    ASSERT_TRUE(form);
    EXPECT_EQ(shown(form, "t.nev"), QStringLiteral("Nagy Erzsébet"));
    EXPECT_EQ(form->parentWidget()->pos(), QPoint(60, 40));
    EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.messages().join(u'|').toStdString();
}

TEST_F(DemoModule, ThePettyCashShowsTheBookingYearsSlips)
{
    choose(window_->penztarAction());
    a_forms *form = openForm("penztar");
    ASSERT_TRUE(form) << ui_.messages().join(u'|').toStdString();
    // The booking year is part of the name of the view the form reads, which is how slips of
    // another year stay out.
    EXPECT_EQ(form->sql_tabla, QStringLiteral("vw_PENZTAR2026"));
    EXPECT_EQ(form->list()->recCount(), 30) << "the slip of 2025 stays out";
    EXPECT_EQ(shown(form, "t.bizszam"), QStringLiteral("P26-0001"));
    EXPECT_EQ(shown(form, "t.nev"), QStringLiteral("Nagy Hajnalka")) << "the partner through the link";

    // Choosing it again brings the open form to the front instead of a second one.
    choose(window_->penztarAction());
    // Counted over all open forms, because openForm stops at the first match and could not tell
    // one form from two.
    int open = 0;
    for (a_form *f : a_form::openForms())
        open += f->objectName() == u"penztar";
    EXPECT_EQ(open, 1);
}

TEST_F(DemoModule, TheInvoiceLinesFollowTheHeadFromItsMenu)
{
    choose(window_->szamlakAction());
    a_forms *head = openForm("szamlak");
    ASSERT_TRUE(head) << ui_.messages().join(u'|').toStdString();
    EXPECT_EQ(head->list()->recCount(), 360) << "the invoices of two years";
    // Kept so that the test can later tell that the head has really moved on.
    const QString first = shown(head, "t.szamlaszam");

    // The right-click menu's "Tételek" opens the lines of the invoice shown.
    const auto fromMenu = [&](const char *item) {
        QStringList items;
        // The handler waits before the right click is made, because the menu runs while clickAt is
        // still in progress. By the time clickAt returns, the texts are gathered and the item has
        // been clicked, so the list can be returned at once.
        test::whenPopupShown([item, &items](QWidget *menu) {
            for (QAction *a : menu->actions())
                items << a->text();
            // A second loop, so that every text is gathered before the click, which closes the
            // menu.
            for (QAction *a : menu->actions())
                if (a->text() == QString::fromUtf8(item))
                    QTest::mouseClick(menu, Qt::LeftButton, {}, static_cast<QMenu *>(menu)->actionGeometry(a).center());
        });
        testing::clickAt(head, QPoint(head->width() - 20, head->height() - 10), Qt::RightButton);
        return items;
    };
    const QStringList items = fromMenu("Tételek");
    // The comparison starts at "Első", so items that stand before the navigation part do not
    // matter here.
    EXPECT_EQ(items.mid(items.indexOf(QStringLiteral("Első"))),
              (QStringList{QStringLiteral("Első"), QStringLiteral("Előző"), QStringLiteral("Következő"),
                           QStringLiteral("Utolsó"), QStringLiteral("Tételek"), QStringLiteral("Előző érintett"),
                           QStringLiteral("Következő érintett")}));
    a_forms *lines = openForm("szamlatetelek");
    ASSERT_TRUE(lines) << ui_.messages().join(u'|').toStdString();
    EXPECT_EQ(lines->list()->recCount(), 3);
    EXPECT_EQ(shown(lines, "t.szamlaszam"), first);

    fromMenu("Következő");
    // Without this check the next one would also hold if neither form had moved.
    EXPECT_NE(shown(head, "t.szamlaszam"), first);
    EXPECT_EQ(shown(lines, "t.szamlaszam"), shown(head, "t.szamlaszam")) << "the lines followed the head";
    EXPECT_EQ(lines->list()->recCount(), 3);
    EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.messages().join(u'|').toStdString();
}

TEST_F(DemoModule, APartnersRecordHistoryStartsWithItsCreation)
{
    // Only a change is inserted, for row 1, which is the partner the form opens on. The table id
    // is looked up by name, so the test does not depend on its number. The creation entry expected
    // ahead of the change is not inserted by this test.
    sql(QStringLiteral("insert into history (userid, tablaid, rekordid, mikor, esemeny) "
                       "select 1, tltid, 1, '2026-02-01 10:00:00', 'J' from tlt where strunev = 'PARTNER'"));
    choose(window_->partnerekAction());
    a_forms *form = openForm("partnerek");
    ASSERT_TRUE(form);
    form->runOperation(QStringLiteral("history"));
    a_forms *history = openForm("history");
    ASSERT_TRUE(history) << ui_.messages().join(u'|').toStdString();
    QStringList events;
    // Walks the rows in the order in which the list shows them, so the comparison below checks the
    // sequence of the events as well as their content.
    for (const int recno : history->list()->visibleRecnos()) {
        history->list()->go(recno);
        events << history->list()->value(QStringLiteral("esemeny"))->text().trimmed() + u' '
                      + history->list()->value(QStringLiteral("fejlec"))->text().trimmed();
    }
    EXPECT_EQ(events, (QStringList{QStringLiteral("Ú Partnerek"), QStringLiteral("J Partnerek")}));
    EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.messages().join(u'|').toStdString();
}

TEST_F(DemoModule, WithoutTheRightTheFormDoesNotOpen)
{
    // The right is withdrawn after the window was built, so the refusal shows that rights are
    // looked at when a form is opened.
    publicVariables().fkodjog = QString(2, QChar(0));
    choose(window_->partnerekAction());
    EXPECT_FALSE(openForm("partnerek"));
    EXPECT_EQ(ui_.messages(), QStringList{QStringLiteral("Nincs joga a belépéshez!")});
}

TEST_F(DemoModule, TheFtpTestWithoutAHostSaysThereIsNoConnection)
{
    registerMaintenanceForms();
    // The dialog connects on its own, to the data source of the login.
    publicVariables().connection_name = database_.dataSource();
    choose(window_->ftpTesztAction());
    a_form *dialog = nullptr;
    // Searched by hand because openForm returns only a_forms, while this dialog is handled as a
    // plain a_form.
    for (a_form *form : a_form::openForms())
        if (form->objectName() == u"ftp_teszt")
            dialog = form;
    ASSERT_TRUE(dialog) << ui_.messages().join(u'|').toStdString();
    // Takes the first button found, so its caption is checked before it is clicked.
    auto *start = dialog->findChild<QPushButton *>();
    ASSERT_TRUE(start);
    ASSERT_EQ(start->text(), QStringLiteral("Indítás"));
    QTest::mouseClick(start, Qt::LeftButton);
    auto *box = dialog->findChild<QPlainTextEdit *>();
    ASSERT_TRUE(box);
    // Only the beginning is compared; whatever follows it in the box is left open.
    EXPECT_TRUE(box->toPlainText().startsWith(QStringLiteral("Nincs kapcsolat az FTP -re "))) << box->toPlainText().toStdString();
    dialog->close();
}

// Editing a partner through the form's right-click menu, with the key
// dispatcher, the save trap and the toolbar the module program gives its forms.
class DemoPartnerEditing : public DemoModule {
protected:
    void SetUp() override
    {
        // The members have to be registered before any form is created, since a form receives them
        // when it is made.
        registerEntryMembers();
        DemoModule::SetUp();
    }
    void TearDown() override
    {
        // The window and its forms go first, and the members are unregistered only after nothing
        // uses them.
        DemoModule::TearDown();
        unregisterEntryMembers();
    }
    // "Partnerek" opened from the module's menu.
    a_forms *openPartners()
    {
        choose(window_->partnerekAction());
        a_forms *form = openForm("partnerek");
        // A missing form is recorded but does not stop the helper, because a fatal assertion
        // cannot be used in a function that returns a value. Callers therefore assert the pointer
        // themselves.
        EXPECT_TRUE(form) << ui_.messages().join(u'|').toStdString();
        return form;
    }
    // Right-clicks the form where it has no control (at `free` when given)
    // and clicks the item `text`.
    void chooseFromFormMenu(a_forms *form, const QString &text, QPoint free = {})
    {
        // Installed before the right click, because the menu runs inside that click.
        clickInNextMenu(text);
        // A null point is (0, 0), so the form's origin cannot be asked for as the free place; it
        // selects the default point near the right edge.
        if (free.isNull())
            free = QPoint(form->width() - 20, 150);
        // Makes sure the click lands on the form itself. A control at that point would receive the
        // right click, and the form's own menu would not be the one that opens.
        ASSERT_EQ(form->childAt(free), nullptr);
        testing::clickAt(form, free, Qt::RightButton);
    }
    // The item `text` is clicked in the next popup menu shown that holds it.
    static void clickInNextMenu(const QString &text)
    {
        // The text is captured by value, because this helper returns long before the menu appears.
        // The lookup accepts a null menu and then finds nothing.
        const auto item = [text](QMenu *menu) -> QAction * {
            for (QAction *action : menu ? menu->actions() : QList<QAction *>())
                if (action->text() == text)
                    return action;
            return nullptr;
        };
        // The first function is asked until it returns a widget, and the second then acts on it. A
        // popup without the item counts as not yet shown, so the request passes over it and stays
        // waiting for a later popup. The history test relies on this when it has two requests
        // waiting at once.
        test::whenShown([item]() -> QWidget * {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return item(menu) ? menu : nullptr;
        }, [item](QWidget *w) {
            auto *menu = static_cast<QMenu *>(w);
            testing::clickAt(menu, menu->actionGeometry(item(menu)).center());
        });
    }
    QWidget *input(a_forms *form, const char *source) const
    {
        // Gives the widget behind a binding, whatever its kind, so it also serves check boxes and
        // tests of the enabled state. The result is null when nothing is bound to the source.
        for (bound_control *control : boundControls(form))
            if (control->controlSource() == QLatin1String(source))
                return dynamic_cast<QWidget *>(control);
        return nullptr;
    }
    // Clicks into `box`, takes away what it holds and types `text`.
    void retype(a_forms *form, QWidget *box, const QString &text)
    {
        // The click must come first, since the keys are sent to the form and land on whatever has
        // the focus. Home and Shift+End select the whole content wherever the click put the
        // cursor, and Delete empties the input before the new text goes in.
        testing::clickAt(box, box->rect().center());
        pressKey(form, Qt::Key_Home);
        pressKey(form, Qt::Key_End, Qt::ShiftModifier);
        pressKey(form, Qt::Key_Delete);
        typeText(form, text);
    }
};

TEST_F(DemoPartnerEditing, ANewPartnerStartsWithTheDefaultsAndMegseLeavesIt)
{
    // Holds the clock at 6 May 2026, from which the default entry date checked below, 2026.05.06,
    // follows.
    const TestClock clock(QDateTime(QDate(2026, 5, 6), QTime(10, 0)));
    publicVariables().fkodjog = QStringLiteral("?????");  // the demo administrator's rights in the module
    a_forms *form = openPartners();
    ASSERT_TRUE(form);
    EXPECT_TRUE(input(form, "t.partnerid")->isHidden()) << "the identity is a hidden field";
    EXPECT_TRUE(dynamic_cast<QLineEdit *>(input(form, "t.cretime"))->isReadOnly());

    chooseFromFormMenu(form, QStringLiteral("Új tétel"));
    ASSERT_EQ(form->editmode(), QStringLiteral("U")) << ui_.messages().join(u'|').toStdString();
    EXPECT_EQ(shown(form, "t.nev"), QString());
    EXPECT_EQ(shown(form, "t.hitelkeret"), QStringLiteral("0.00"));
    EXPECT_EQ(shown(form, "t.belepes"), QStringLiteral("2026.05.06"));
    EXPECT_TRUE(qobject_cast<QCheckBox *>(input(form, "t.aktiv"))->isChecked());
    // The form's own window is asked for its focus widget, so the check does not depend on which
    // window is active.
    EXPECT_EQ(form->window()->focusWidget(), input(form, "t.kod")) << "the first input that takes the focus";
    EXPECT_FALSE(input(form, "t.cretime")->isEnabled());

    // Leaving the new row must bring back both the browsing mode and the partner that was shown
    // before, with no question or message on the way.
    chooseFromFormMenu(form, QStringLiteral("Mégse"));
    EXPECT_EQ(form->editmode(), QStringLiteral("N"));
    EXPECT_EQ(shown(form, "t.nev"), QStringLiteral("Nagy Anna"));
    EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.messages().join(u'|').toStdString();
}

// The partner's town is a lookup over the towns: a typed id fills the name,
// the button's list picks another, and PgDn saves the picked one.
TEST_F(DemoPartnerEditing, ThePartnersTownIsPickedByIdOrFromTheListAndSaved)
{
    publicVariables().fkodjog = QStringLiteral("?????");
    a_forms *form = openPartners();
    ASSERT_TRUE(form);
    // The lookup has two inputs: A_ktextbox1 takes the id and A_textbox1 shows the name that
    // belongs to it.
    auto *town = form->findChild<a_ker *>(QStringLiteral("varos"));
    ASSERT_TRUE(town);
    EXPECT_EQ(town->A_textbox1->text().trimmed(), QStringLiteral("Debrecen"));
    EXPECT_FALSE(town->a_kerbtn->isEnabled()) << "browsing";

    chooseFromFormMenu(form, QStringLiteral("Javítás"));
    ASSERT_EQ(form->editmode(), QStringLiteral("M")) << ui_.messages().join(u'|').toStdString();
    ASSERT_TRUE(town->a_kerbtn->isEnabled());
    // Typing alone does not finish the entry; the Tab that follows leaves the input, and that is
    // when the name is looked up. Id 3 has to turn Debrecen into Szeged.
    retype(form, town->A_ktextbox1, QStringLiteral("3"));
    pressKey(form, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([town] { return town->A_textbox1->text().trimmed() == u"Szeged"; }, 500))
        << town->A_textbox1->text().toStdString();
    // The shown name and the id in the edit buffer are checked separately, since the save works
    // from the buffer.
    EXPECT_EQ(form->t()->value(QStringLiteral("varosid"))->toInt(), 3);

    // The list opens modal: the last town is taken there.
    bool picked = false;
    // The keys wait until the list is the active window, so that they reach it and not the form
    // behind. End goes to the last town and Return takes it, which gives Győr with the id 5.
    test::whenModalShown([&picked](QWidget *w) {
        auto *list = qobject_cast<ker_form *>(w);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(list));
        picked = true;
        pressKey(list, Qt::Key_End);
        pressKey(list, Qt::Key_Return);
    });
    clickAt(town->a_kerbtn, town->a_kerbtn->rect().center());
    // Both conditions are needed: no modal window is active before the list opens either, so only
    // the flag shows that the list has come and gone.
    ASSERT_TRUE(QTest::qWaitFor([&picked] { return picked && !QApplication::activeModalWidget(); }, 2000));
    EXPECT_EQ(town->A_textbox1->text().trimmed(), QStringLiteral("Győr"));
    EXPECT_EQ(form->t()->value(QStringLiteral("varosid"))->toInt(), 5);

    pressKey(form, Qt::Key_PageDown);
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->editmode() == u"N"; }, 2000)) << ui_.messages().join(u'|').toStdString();
    // The new town is checked in three places: on the server, in the form's list and on the
    // screen. A save that left one of them behind would show up here.
    EXPECT_EQ(rows(QStringLiteral("select varosid from partner where kod = 'P0001'")), QList<QStringList>{{QStringLiteral("5")}});
    EXPECT_EQ(form->list()->value(QStringLiteral("varosid"))->toInt(), 5);
    EXPECT_EQ(town->A_textbox1->text().trimmed(), QStringLiteral("Győr")) << "the row as read back";
    EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.messages().join(u'|').toStdString();
}

// A town id the towns do not hold, its list cancelled: the save is refused
// with the town named, and the partner keeps its town on the server.
TEST_F(DemoPartnerEditing, AnUnknownTownIdIsNotSaved)
{
    publicVariables().fkodjog = QStringLiteral("?????");
    a_forms *form = openPartners();
    ASSERT_TRUE(form);
    auto *town = form->findChild<a_ker *>(QStringLiteral("varos"));
    ASSERT_TRUE(town);
    chooseFromFormMenu(form, QStringLiteral("Javítás"));
    ASSERT_EQ(form->editmode(), QStringLiteral("M")) << ui_.messages().join(u'|').toStdString();

    bool cancelled = false;
    // Nobody presses the lookup's button in this test. The list opens by itself when the unknown
    // id is left with Tab, so the handler has to be waiting before the id is typed.
    test::whenModalShown([&cancelled](QWidget *w) {
        auto *list = qobject_cast<ker_form *>(w);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(list));
        cancelled = true;
        pressKey(list, Qt::Key_Escape);
    });
    retype(form, town->A_ktextbox1, QStringLiteral("9"));
    pressKey(form, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&cancelled] { return cancelled && !QApplication::activeModalWidget(); }, 2000));
    // The name must be empty. If Debrecen stayed beside the id 9, the form would show a pair that
    // does not exist.
    EXPECT_EQ(town->A_textbox1->text().trimmed(), QString()) << "no name of another town beside it";

    ASSERT_TRUE(showAndActivate(window_.get()));  // the window manager's part after the list
    pressKey(form, Qt::Key_PageDown);
    // The refused save is recognised by its message, because the mode does not change and gives
    // nothing to wait for.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !ui_.messages().isEmpty(); }, 2000));
    EXPECT_EQ(ui_.messages(), QStringList{QStringLiteral("Nincs ilyen tétel:Város: 9")});
    EXPECT_EQ(form->editmode(), QStringLiteral("M")) << "the entries stay for mending";
    // Id 2 is the town the partner had at the start, so nothing of the refused save has reached
    // the table.
    EXPECT_EQ(rows(QStringLiteral("select varosid from partner where partnerid = 1")), QList<QStringList>{{QStringLiteral("2")}});
}

// Minta Márta changes the first partner's name and house number; the row's
// history, opened through the options popup of the form's right-click menu,
// shows its creation and her change with what the two fields held before.
TEST_F(DemoPartnerEditing, TheRecordHistoryShowsTheCreationAndTheChangeWithTheOldValues)
{
    publicVariables().fkodjog = QStringLiteral("?????");
    a_forms *form = openPartners();
    ASSERT_TRUE(form);
    auto *address = form->findChild<a_cim *>(QStringLiteral("cim"));
    ASSERT_TRUE(address);
    EXPECT_EQ(address->A_ker7->A_textbox1->text().trimmed(), QStringLiteral("Piac utca"));
    EXPECT_EQ(address->hsz->text().trimmed(), QStringLiteral("2"));

    chooseFromFormMenu(form, QStringLiteral("Javítás"));
    ASSERT_EQ(form->editmode(), QStringLiteral("M")) << ui_.messages().join(u'|').toStdString();
    // One changed field is bound directly on the form and the other sits inside the address
    // control, so the history has to pick up both kinds.
    retype(form, input(form, "t.nev"), QStringLiteral("Nagy Annamária"));
    retype(form, address->hsz, QStringLiteral("15"));
    pressKey(form, Qt::Key_PageDown);
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->editmode() == u"N"; }, 2000)) << ui_.messages().join(u'|').toStdString();
    EXPECT_EQ(rows(QStringLiteral("select nev, hsz from partner where partnerid = 1")),
              (QList<QStringList>{{QStringLiteral("Nagy Annamária"), QStringLiteral("15")}}));

    // The inner choice is requested first, although its menu opens second. The form's menu does
    // not hold "Rekord történet", so this request lets it pass and waits for the popup that
    // "Opciók" opens, while the next line deals with the form's menu itself.
    clickInNextMenu(QStringLiteral("Rekord történet"));
    chooseFromFormMenu(form, QStringLiteral("Opciók"));
    a_forms *history = nullptr;
    // The condition also stores the form it finds, so history is set once the wait succeeds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (history = openForm("history")) != nullptr; }, 2000))
        << ui_.messages().join(u'|').toStdString();

    QStringList entries;
    ResultSet &list = *history->list();
    // The walk below moves the list's current row, so the row on which the form opened is
    // remembered first and put back afterwards.
    const int shown = list.recno();
    for (const int recno : list.visibleRecnos()) {
        list.go(recno);
        // The outer trim removes the blank left when an entry has no user name, so the creation
        // reads "Ú" and the change "J Minta Márta".
        entries << (list.value(QStringLiteral("esemeny"))->text().trimmed() + u' '
                    + list.value(QStringLiteral("UserNev2"))->text().trimmed()).trimmed();
    }
    list.go(shown);
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Ú"), QStringLiteral("J Minta Márta")}));
    EXPECT_EQ(shown, list.visibleRecnos().back()) << "the change, the latest entry, is shown";
    auto *changes = history->findChild<a_grid *>(QStringLiteral("valtozasok"));
    ASSERT_TRUE(changes);
    QStringList old;
    for (int r = 0; r < changes->model()->rowCount(); ++r)
        old << changes->model()->index(r, 0).data().toString().trimmed() + u'='
                   + changes->model()->index(r, 1).data().toString().trimmed();
    // Sorted so that the test does not depend on the order in which the grid lists the changed
    // fields; "Házszám=2" then comes before "Név=Nagy Anna".
    old.sort();
    EXPECT_EQ(old, (QStringList{QStringLiteral("Házszám=2"), QStringLiteral("Név=Nagy Anna")}));
    EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.messages().join(u'|').toStdString();
}

// ---- the partner list: the grid view and the search ---------------------------

// The partner form with the members every data-entry form of the module
// gets (registered by DemoPartnerEditing).
class DemoPartnerList : public DemoPartnerEditing {
protected:
    // "Egysoros" from the form's menu, right-clicked below the grid when it is shown.
    a_kgrid *toggleGrid(a_forms *form)
    {
        // An open grid may cover the usual point 150 pixels down, so the click then goes 12 pixels
        // above the bottom edge. The return value tells which view came out: the grid, or null for
        // the single row.
        const QPoint belowGrid(form->width() - 20, form->height() - 12);
        chooseFromFormMenu(form, QStringLiteral("Egysoros"), form->a_kgrid1 ? belowGrid : QPoint());
        return form->a_kgrid1;
    }
    static int columnOf(a_kgrid *grid, const char *caption)
    {
        // Grid columns are numbered from 1, which leaves 0 free to mean "not found". Callers take
        // 1 off when they address the model.
        for (int c = 0; c < grid->columnModel()->columnCount(); ++c)
            if (grid->columnModel()->headerData(c, Qt::Horizontal).toString() == QString::fromUtf8(caption))
                return c + 1;
        return 0;
    }
    // The column that shows the field `name` (bound as it is or qualified).
    static int columnOfField(a_kgrid *grid, const char *name)
    {
        // Compares the part after the last dot without regard to case, so "varosnev" is found both
        // on its own and behind a table name. The result is numbered from 1, with 0 for none, as
        // in columnOf.
        const std::vector<grid_column> &columns = grid->columnModel()->columns();
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (columns[c].field.section(u'.', -1).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return int(c) + 1;
        return 0;
    }
    // The texts of grid column `ncol` in the first `rows` rows.
    static QStringList cells(a_kgrid *grid, int ncol, int rows)
    {
        QStringList texts;
        for (int row = 0; row < rows; ++row)
            texts << grid->model()->index(row, ncol - 1).data().toString().trimmed();
        return texts;
    }
    // The user drags with the left button on the header of grid column `ncol`
    // from `from` by `by` pixels, in steps, as the mouse goes.
    static void dragOnHeader(a_kgrid *grid, int ncol, int from, int by)
    {
        QHeaderView *header = testing::headerShowing(grid, ncol);
        QWidget *top = header->window();
        // The mouse events go to the top window, so the point in the header is first converted to
        // that window's coordinates.
        const QPoint start = header->viewport()->mapTo(top, QPoint(from, header->height() / 2));
        QTest::mousePress(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, start);
        const int steps = 8;
        // Moves in eight equal parts instead of one jump. A drag of 40 pixels passes 5, 10, 15 and
        // so on up to 40, and the release follows at that last point.
        for (int step = 1; step <= steps; ++step)
            QTest::mouseMove(top->windowHandle(), start + QPoint(by * step / steps, 0));
        QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, start + QPoint(by, 0));
    }
};

TEST_F(DemoPartnerList, TheGridShowsTheManyPartnersAndTheirLayoutComesBackAfterARestart)
{
    publicVariables().useridm = 5;
    a_forms *form = openPartners();
    ASSERT_TRUE(form);
    a_kgrid *grid = toggleGrid(form);
    ASSERT_TRUE(grid) << ui_.messages().join(u'|').toStdString();
    EXPECT_EQ(grid->model()->rowCount(), 2200);
    const int name = columnOf(grid, "Név");
    const int code = columnOf(grid, "Kód");
    ASSERT_GT(name, 0);
    ASSERT_GT(code, 0);

    // The user widens the code by its header's edge, drags the name to the
    // front, sorts by it, freezes up to it and stores the layout.
    QHeaderView *header = grid->horizontalHeader();
    const int wider = grid->columnWidth(code - 1) + 40;
    // The drag starts on the last pixel of the code's section, where the header takes hold of the
    // edge for resizing. Its 40 pixels have to add exactly 40 to the width.
    dragOnHeader(grid, code, header->sectionViewportPosition(code - 1) + header->sectionSize(code - 1) - 1, 40);
    ASSERT_EQ(grid->columnWidth(code - 1), wider);
    // Starts 10 pixels inside the name's section, far enough from the edge to move the column and
    // not resize it. With the section at position p, the drag runs from p + 10 by -p - 5 and ends
    // at pixel 5, within the first column.
    dragOnHeader(grid, name, header->sectionViewportPosition(name - 1) + 10,
                 -header->sectionViewportPosition(name - 1) - 5);
    ASSERT_EQ(grid->displayPosition(name), 1);
    testing::clickHeader(grid, name);
    ASSERT_EQ(grid->headerMarker(name), a_kgrid::marker::up);
    testing::choosePopupItem(grid, name, 1);
    // Read after the freeze, so the number of frozen columns is compared with where the name
    // stands now.
    const int frozen = grid->displayPosition(name);
    ASSERT_EQ(grid->frozenColumns(), frozen);
    testing::choosePopupItem(grid, name, 6);
    ASSERT_EQ(ui_.calls(ScriptedUiHost::Kind::Notice).back().text, QStringLiteral("Mentés OK"));
    // Column c is kept at index c - 1. The positions of all columns are compared after the
    // restart, not only those of the two that were touched.
    std::vector<int> positions;
    for (int c = 1; c <= grid->columnModel()->columnCount(); ++c)
        positions.push_back(grid->displayPosition(c));
    const QStringList firstNames = cells(grid, name, 3);
    EXPECT_EQ(firstNames, (QStringList{QStringLiteral("Antal Ábel"), QStringLiteral("Antal Ádám"),
                                       QStringLiteral("Antal Ágnes")}));

    // The module ends and starts again in the same working folder.
    form->parentWidget()->close();
    ASSERT_TRUE(QTest::qWaitFor([this] { return openForm("partnerek") == nullptr; }));
    // The old window is destroyed before the new one is built. Assigning directly would construct
    // the second window while the first still existed, which is not what a restart looks like.
    window_.reset();
    window_ = std::make_unique<demo_module::DemoWindow>(QStringLiteral("DEMO,Minta Márta,***"));
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));

    form = openPartners();
    ASSERT_TRUE(form);
    grid = toggleGrid(form);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->columnWidth(code - 1), wider);
    for (int c = 1; c <= grid->columnModel()->columnCount(); ++c)
        EXPECT_EQ(grid->displayPosition(c), positions[std::size_t(c - 1)]) << c;
    EXPECT_EQ(grid->frozenColumns(), frozen);
    EXPECT_EQ(grid->headerMarker(name), a_kgrid::marker::up);
    EXPECT_EQ(cells(grid, name, 3), firstNames);

    // Back to the single row: the row chosen in the grid.
    testing::clickAt(grid->viewport(), grid->visualRect(grid->model()->index(1, name - 1)).center());
    EXPECT_EQ(toggleGrid(form), nullptr);
    EXPECT_EQ(shown(form, "t.nev"), QStringLiteral("Antal Ádám"));
    EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.messages().join(u'|').toStdString();
}

TEST_F(DemoPartnerList, F9TogglesTheGridAndF4OpensTheSearch)
{
    a_forms *form = openPartners();
    ASSERT_TRUE(form);
    testing::pressKey(form, Qt::Key_F9);
    ASSERT_TRUE(form->a_kgrid1) << "F9 shows the list as a grid";
    EXPECT_TRUE(form->a_kgrid1->isVisible());
    testing::pressKey(form, Qt::Key_F9);
    // Accepts both ways of leaving the grid, whether it is removed or only hidden.
    EXPECT_FALSE(form->a_kgrid1 && form->a_kgrid1->isVisible()) << "and F9 again the single row";

    bool searched = false;
    test::whenModalShown([&](QWidget *w) {
        // Notes whether the dialog is the search and presses Escape in either case, so an
        // unexpected dialog fails the check below and does not leave the test waiting.
        searched = qobject_cast<ker_form *>(w) != nullptr;
        testing::pressKey(w, Qt::Key_Escape);
    });
    testing::pressKey(form, Qt::Key_F4);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
    EXPECT_TRUE(searched) << ui_.messages().join(u'|').toStdString();
    // The order is remembered even though the search was left with Escape.
    EXPECT_EQ(form->last_search, QStringLiteral("nev")) << "the search ran in the name order";
}

TEST_F(DemoPartnerList, TheToolbarDrivesThePartnerForm)
{
    publicVariables().fkodjog = QStringLiteral("?????");  // the demo administrator's rights in the module
    a_forms *form = openPartners();
    ASSERT_TRUE(form);
    // The toolbar is looked for under the main window, not under the form, although opening the
    // form is what creates it.
    auto *bar = window_->findChild<karb_tools *>();
    ASSERT_TRUE(bar) << "the form makes the toolbar";
    const auto clickTool = [bar](int number) { testing::clickAt(bar->button(number), bar->button(number)->rect().center()); };
    clickTool(5);  // "Új tétel"
    EXPECT_EQ(form->editmode(), QStringLiteral("U")) << ui_.messages().join(u'|').toStdString();
    clickTool(21);  // "Mégse"
    EXPECT_EQ(form->editmode(), QStringLiteral("N"));
    EXPECT_EQ(shown(form, "t.nev"), QStringLiteral("Nagy Anna"));
}

TEST_F(DemoPartnerList, TheSearchListsThePartnersWithTheirTownsAndTypingFindsOne)
{
    a_forms *form = openPartners();
    ASSERT_TRUE(form);
    struct Case {
        const char *typed;
        const char *found;  // the marked row, which Enter shows in the form
        const char *town;
    };
    // The beginnings are chosen for Hungarian sorting, in which cs, gy, ny and zs are letters of
    // their own. "Kovác" therefore stops at Kovách, while one more letter moves on to Kovács.
    const Case cases[] = {
        {"Kovác", "Kovách Ábel", "Budapest"},  // h sorts before cs
        {"Kovács", "Kovács Anna", "Debrecen"},
        {"Cu", "Cukor Ábel", "Budapest"},      // c before cs
        {"Cs", "Csizmadia Ábel", "Budapest"},
        {"Gy", "Gyöngyösi Ábel", "Budapest"},
        {"Ny", "Nyári Ábel", "Budapest"},
        {"Zs", "Zsigmond Ábel", "Budapest"},
    };
    for (const Case &c : cases) {
        QString marked;
        QString town;
        // The handler writes into variables of this round, which is valid because the wait below
        // ends the dialog within the same round. If an assertion inside fails, only the handler is
        // left, and the empty texts then fail the comparisons.
        test::whenModalShown([&](QWidget *w) {
            auto *search = qobject_cast<ker_form *>(w);
            ASSERT_NE(search, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowActive(search));
            testing::typeText(search, QString::fromUtf8(c.typed));
            a_kgrid *list = search->a_kgrid1;
            // The marked row is read before Return is pressed, since Return closes the dialog
            // together with its grid.
            const QModelIndex current = list->currentIndex();
            const int townColumn = columnOfField(list, "varosnev");
            marked = list->model()->index(current.row(), columnOf(list, "Név") - 1).data().toString().trimmed();
            // Without a town column the number is 0 and the model index would be -1, so a readable
            // text takes the place of the cell in the failure output.
            town = townColumn ? list->model()->index(current.row(), townColumn - 1).data().toString().trimmed()
                              : QStringLiteral("<no town column>");
            testing::pressKey(search, Qt::Key_Return);
        });
        chooseFromFormMenu(form, QStringLiteral("Keresés"));
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; })) << c.typed;
        EXPECT_EQ(marked, QString::fromUtf8(c.found)) << c.typed;
        EXPECT_EQ(town, QString::fromUtf8(c.town)) << c.typed;
        // Checked apart from the marked row: the first comparison covers what typing finds, this
        // one that Return carries the same partner over to the form.
        EXPECT_EQ(shown(form, "t.nev"), QString::fromUtf8(c.found)) << c.typed;
    }
    EXPECT_EQ(form->last_search, QStringLiteral("nev")) << "the search keeps its order";
    EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.messages().join(u'|').toStdString();
}

}  // namespace
}  // namespace tav
