// The booking-years form on the demo database through the real SQLite ODBC
// driver, shown offscreen and driven with the mouse: its inputs, the year it
// proposes, the set-up of a saved year, and the whole-year operations of its
// right-click menu.

#include "maintenance/evek.h"
#include "maintenance/maintenance_forms.h"
#include "maintenance/posting_service.h"
#include "update_fixture.h"

#include "../foundation/form_fixture.h"
#include "demo_module/demo_forms.h"
#include "../foundation/user_input.h"
#include "entry/a_kcheck.h"
#include "entry/a_ker.h"
#include "entry/a_ktextbox.h"
#include "foundation/class_registry.h"
#include "foundation/form_windows.h"
#include "foundation/sql_connection.h"
#include "platform/state/clock.h"
#include "platform/state/public_variables.h"

#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace tav::test {
namespace {

using tav::testing::answerNextPopup;
using tav::testing::clickAt;
using tav::testing::showAndActivate;

// Takes vouchers back by their flag alone.
class FlagLedger final : public PostingService {
public:
    // Only a reference is kept, so the database must outlive the ledger. The tests make the ledger
    // as a local, while the database belongs to the fixture.
    explicit FlagLedger(const db::test::TestDatabase &database) : database_(database) {}
    bool available() const override { return true; }
    PostingResult call(const SqlCaller &, Posting procedure, qint64 id) override
    {
        // The id means different things: for the two voucher procedures it is a tetelfejid and
        // touches one voucher, for any other it is an rgzid and takes back all vouchers under it.
        const bool voucher = procedure == Posting::sp_konyvel || procedure == Posting::sp_konyvel_back;
        database_.sqlite(QStringLiteral("update tetelfej set konyvelve = 'N' where %1 = %2")
                             .arg(voucher ? QStringLiteral("tetelfejid") : QStringLiteral("rgzid"))
                             .arg(id));
        // Success is reported whatever the update matched, so the form carries on to its next
        // step.
        return {true, Decimal(), {}};
    }

private:
    const db::test::TestDatabase &database_;
};

class EvekForm : public UpdateTest {
protected:
    // The forms must be registered before open(), which creates the form by its name, and the
    // connection must stand before the form reads its rows.
    void SetUp() override
    {
        UpdateTest::SetUp();
        publicVariables().cegevmc = QStringLiteral("2026");
        registerMaintenanceForms();
        ASSERT_TRUE(sql_connect());
    }
    // The form is destroyed while the fixture's database and host are still there.
    void TearDown() override
    {
        form_.reset();
        UpdateTest::TearDown();
    }
    evek *open()
    {
        // createForm gives a general form, and the cast gives null when the name leads to nothing
        // or to another class. form_ owns the result; tests get a plain pointer that is valid
        // until the next open() or the tear-down.
        form_.reset(qobject_cast<evek *>(createForm(QStringLiteral("evek"))));
        EXPECT_NE(form_, nullptr) << host_.messages().join('|').toStdString();
        if (form_) {
            EXPECT_TRUE(showAndActivate(form_.get()));
        }
        return form_.get();
    }
    // The right-click menu's item `item` on the form's empty corner.
    void chooseFromMenu(int item)
    {
        // The answer has to be set up before the click, since the menu opens while the click is
        // being handled. The point 5 pixels in from the lower right corner has no input on it, so
        // the form itself gets the right click.
        answerNextPopup(item);
        clickAt(form_.get(), QPoint(form_->width() - 5, form_->height() - 5), Qt::RightButton);
    }
    int count(const QString &sql) const { return value(sql).toInt(); }

    std::unique_ptr<evek> form_;
};

TEST_F(EvekForm, ShowsTheYearWithItsCreatorsName)
{
    evek *form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Könyvelési évek"));
    EXPECT_EQ(form->evBox()->text().trimmed(), QStringLiteral("2026"));
    EXPECT_EQ(form->evekidBox()->text().trimmed(), QStringLiteral("1"));
    EXPECT_FALSE(form->zarvaBox()->isChecked());
    // The lookup shows the name that belongs to the stored user id. Texts are trimmed because the
    // boxes may pad them.
    a_ker *creator = form->creuserLookup();
    EXPECT_EQ(creator->A_textbox1->text().trimmed(), QStringLiteral("Gazda Béla"));
    // Layout 5: the name box and the search button, which alone takes the tab.
    EXPECT_FALSE(creator->A_ktextbox1->isVisible());
    EXPECT_TRUE(creator->a_kerbtn->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(host_.messages().isEmpty()) << host_.messages().join('|').toStdString();
}

TEST_F(EvekForm, ProposesTheYearAfterTheGreatestOrTheCalendarYear)
{
    // 2031 is far from the years in the table, so it is clear where a proposal came from: an empty
    // table gives 2031, while 2025 and 2024 give 2026 whatever the calendar says.
    TestClock clock(QDateTime(QDate(2031, 3, 1), QTime(9, 0)));
    const struct {
        const char *rows;
        const char *proposed;
    } cases[] = {
        {"", "2031"},
        {"(5, '2025'), (3, '2024')", "2026"},
        {"(1, '2026')", "2027"},
    };
    for (const auto &c : cases) {
        database_.sqlite(QStringLiteral("delete from evek;"));
        // An empty text means no rows; an insert without values would be a syntax error.
        if (*c.rows)
            database_.sqlite(QStringLiteral("insert into evek (evekid, ev) values %1;").arg(QLatin1String(c.rows)));
        // The form of the previous case goes first, so that each proposal comes from a form opened
        // on the new rows.
        form_.reset();
        evek *form = open();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->proposedYear(), QLatin1String(c.proposed)) << c.rows;
    }
}

TEST_F(EvekForm, SavedYearIsSetUpWithWhatTheYearBeforeCarries)
{
    // The year is put in by SQL alone, so it has no accounts, journals or periods yet.
    // after_insert() is then called directly on that row, and whatever year 2 holds afterwards is
    // its work.
    database_.sqlite(QStringLiteral("insert into evek (evekid, ev, zarval, creuser) values (2, '2027', 0, 1)"));
    evek *form = open();
    ASSERT_NE(form, nullptr);
    // The form opens on 2026, so it is moved to the last row; after_insert() needs the new year as
    // the current one.
    ASSERT_TRUE(form->bottom_row());
    ASSERT_EQ(form->evBox()->text().trimmed(), QStringLiteral("2027"));
    // One answer for each of the five questions: accounts, posting codes, journals, cost centres
    // and job numbers.
    for (int i = 0; i < 5; ++i)
        host_.queueAnswer(msgbox::AnswerYes);

    form->after_insert();

    EXPECT_EQ(host_.messages().mid(0, 5),
              (QStringList{QStringLiteral("Számlatükör átmásolása mehet?"), QStringLiteral("Kontírozó kódok átmásolása mehet?"),
                           QStringLiteral("Naplók átmásolása mehet?"), QStringLiteral("Költséghelyek átmásolása mehet?"),
                           QStringLiteral("Munkaszámok átmásolása mehet?")}));
    EXPECT_EQ(host_.messages().size(), 5) << host_.messages().join('|').toStdString();
    // 119 (valid to 30 June) and its posting code stay behind; K03 too.
    EXPECT_EQ(value(QStringLiteral("select group_concat(szsz, ' ') from (select szsz from sztukor where konyvev = 2 "
                                   "order by szsz)")),
              QStringLiteral("311 381 384 454 466 467 529 911"));
    // Both sides of the join ask for year 2, so a copied posting code shows up only if it points
    // to the account copied into the new year. One still holding the id of the old account would
    // be missing from the list.
    EXPECT_EQ(value(QStringLiteral("select group_concat(j.jogcimkod || ':' || a.szsz, ' ') from jogcim j join sztukor a "
                                   "on a.sztukorid = j.aszszid where j.konyvev = 2 and a.konyvev = 2")),
              QStringLiteral("BEV:911 SZOLG:454 KESZP:384"));
    EXPECT_EQ(value(QStringLiteral("select group_concat(r.rgzneve, ' ') from rgznaplo r join naplofej n on "
                                   "n.naploid = r.naploid where n.konyvev = 2")),
              QStringLiteral("B0127-01-000 P0127-01-000"));
    EXPECT_EQ(value(QStringLiteral("select group_concat(ktgkod, ' ') from ktghely where konyvev = 2")),
              QStringLiteral("K01 K02"));
    // The set-up also writes to the year before: there K01 is now valid only to the last day of
    // 2026.
    EXPECT_EQ(value(QStringLiteral("select ervenyes from ktghely where ktgkod = 'K01' and konyvev = 1")),
              QStringLiteral("2026-12-31"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from munkszam where konyvev = 2")), 2);
    // The views carry the year in their names. vw_sztukor2027 must show the same eight accounts
    // that were listed above.
    EXPECT_EQ(count(QStringLiteral("select count(*) from sqlite_master where type = 'view' and name like '%2027'")), 9);
    EXPECT_EQ(count(QStringLiteral("select count(*) from vw_sztukor2027")), 8);
    // Period 13 lies after the booking year itself: for 2027 it runs from 1 January to 31 May
    // 2028.
    EXPECT_EQ(value(QStringLiteral("select tol || '/' || ig from kidoszak where konyvev = 2 and ho = 13")),
              QStringLiteral("2028-01-01/2028-05-31"));
    EXPECT_EQ(publicVariables().cegevm, 1) << "a later year leaves the current one";
}

TEST_F(EvekForm, RightClickOperationsTellThatTheDatabaseCannotPost)
{
    // All flags are joined into one text, so a change in a single voucher would show in the
    // comparison at the end.
    const QString before = value(QStringLiteral("select group_concat(konyvelve, '') from tetelfej"));
    evek *form = open();
    ASSERT_NE(form, nullptr);
    // No posting service is set here, so both menu items must stop at the message before touching
    // a voucher.
    for (const int item : {1, 2}) {
        host_.clear();
        chooseFromMenu(item);
        EXPECT_EQ(host_.messages(), QStringList{noPostingProceduresMessage()}) << item;
    }
    EXPECT_EQ(value(QStringLiteral("select group_concat(konyvelve, '') from tetelfej")), before);
}

TEST_F(EvekForm, WholeYearOperationsNeedTheModifyRight)
{
    evek *form = open();
    ASSERT_NE(form, nullptr);
    FlagLedger ledger(database_);
    form->setPostingService(&ledger);
    // The rights are bits in the code of one character: 1 allows opening and 4 modifying, so 1 | 4
    // = 5 may do both.
    form->rights_code = 1;
    const struct {
        QChar rights;
        const char *told;
    } cases[] = {
        {QChar(1), "Nincs joga a módosításhoz!"},  // open only
        {QChar(1 | 4), "Biztos visszakönyvelhetem az egész évet?"},
    };
    for (const auto &c : cases) {
        host_.clear();
        // With the right in place the operation gets as far as its question. The answer No ends it
        // there, so the first message alone tells the two cases apart and no voucher is changed.
        host_.queueAnswer(msgbox::AnswerNo);
        publicVariables().fkodjog = QString(c.rights);
        form->runOperation(QStringLiteral("visszakonyvel"));
        ASSERT_FALSE(host_.messages().isEmpty());
        EXPECT_EQ(host_.messages().first(), QString::fromUtf8(c.told));
    }
}

TEST_F(EvekForm, OperationAfterTheConnectionWasClosedConnectsForItself)
{
    evek *form = open();
    ASSERT_NE(form, nullptr);
    FlagLedger ledger(database_);
    form->setPostingService(&ledger);
    // The form stays open while its connection goes, so the menu item finds none to use.
    sql_disconnect();
    host_.queueAnswer(msgbox::AnswerYes);

    chooseFromMenu(1);

    EXPECT_EQ(host_.messages(), (QStringList{QStringLiteral("Biztos visszakönyvelhetem az egész évet?"),
                                             QStringLiteral("Kész!")}));
    // Both journals of the year are counted again and hold no vouchers once everything has been
    // taken back.
    EXPECT_EQ(value(QStringLiteral("select group_concat(tetelszam, ' ') from rgznaplo where naploid = 1")),
              QStringLiteral("0 0"));
    // The connection made for the operation is closed again afterwards, and the state is as it was
    // found: no connection and handle -1.
    EXPECT_EQ(currentConnection(), nullptr);
    EXPECT_EQ(publicVariables().handle, -1);
}

TEST_F(EvekForm, DemoModulesMenuOpensTheBookingYears)
{
    demo_module::DemoWindow window(QStringLiteral("tavirka,Gazda Béla,***"));
    ASSERT_TRUE(showAndActivate(&window));
    QMenuBar *bar = window.menuBar();
    // The menu is looked up by the action it holds and not by title or position, so renaming or
    // moving it does not break the test.
    QAction *menuAction = nullptr;
    for (QAction *top : bar->actions())
        if (top->menu() && top->menu()->actions().contains(window.evekAction()))
            menuAction = top;
    ASSERT_NE(menuAction, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menuAction).center());
    QMenu *menu = menuAction->menu();
    // The click on the item needs the menu on screen, as the position of an action is settled only
    // once the menu is shown.
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(window.evekAction()).center());

    evek *opened = nullptr;
    for (a_form *form : a_form::openForms())
        opened = opened ? opened : qobject_cast<evek *>(form);
    // The form was opened by the window and not by the fixture, so it is searched for among the
    // open forms and deleted here; form_ knows nothing of it.
    ASSERT_NE(opened, nullptr) << host_.messages().join('|').toStdString();
    EXPECT_EQ(opened->evBox()->text().trimmed(), QStringLiteral("2026"));
    delete opened;
    // The form area is cleared while the window still lives, so later tests do not open their
    // forms in a window that is gone.
    setFormArea(nullptr);
}

}  // namespace
}  // namespace tav::test
