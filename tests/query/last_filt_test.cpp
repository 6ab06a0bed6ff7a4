/*
 * Checks the dialog that asks for the missing values of a query's conditions. The fixture writes
 * each condition twice, into `_sel` as the query keeps it and into `_sel_ures` as the list of
 * values to ask for, where `recx` points back to the `_sel` record. Rendben writes the boxes into
 * `ertek` of those records, Mégse writes nothing, and `rec_ker` tells which one was pressed.
 */
#include "query_fixture.h"

#include "platform/state/clock.h"
#include "query/last_filt.h"
#include "query/work_tables.h"

#include "entry/ker_form.h"
#include "foundation/user_input.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <QPushButton>
#include <QTest>

namespace tav::test {
namespace {

class LastFiltTest : public QueryFixture {
protected:
    // `count` empty conditions on SZAMLA's fields, all asked.
    void prompt(int count)
    {
        QueryBuilder &b = startBuilder();
        ResultSet &sel = *b.set(QStringLiteral("_sel"));
        // The builder's own conditions are removed, so that record i + 1 of `_sel` is the one
        // appended in pass i.
        sel.zap();
        ResultSet &ures = *builderScope_->create(QStringLiteral("_sel_ures"),
                                                 {c("strunev", 8), c("field_name", 10), c("rel", 1), n("recx", 5)});
        // Field and relation code pairs, used in turn: the fifth condition is on osszeg again.
        const char *fields[][2] = {{"osszeg", ")"}, {"datum", "("}, {"szamlaid", "="}, {"partnerid", "#"}};
        for (int i = 0; i < count; ++i) {
            sel.appendBlank();
            rows::put(sel, "strunev", QStringLiteral("SZAMLA"));
            rows::put(sel, "field_name", QString::fromLatin1(fields[i % 4][0]));
            rows::put(sel, "rel", QString::fromLatin1(fields[i % 4][1]));
            ures.appendBlank();
            rows::put(ures, "strunev", QStringLiteral("SZAMLA"));
            rows::put(ures, "field_name", QString::fromLatin1(fields[i % 4][0]));
            rows::put(ures, "rel", QString::fromLatin1(fields[i % 4][1]));
            // Record numbers start at 1, so the first condition gets 1; a wrong number here would
            // send a value to another condition.
            rows::put(ures, "recx", i + 1);
        }
        dialog_ = std::make_unique<last_filt>(*builderScope_, QString());
        dialog_->show();
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
        // Neither button gives -1, so a later 0 or 1 must come from the press.
        publicVariables().rec_ker = Value::number(-1);
    }
    // Selects the old content so that typing replaces it. With an empty `text` nothing is typed
    // and the box keeps its value; the call then serves only to put the focus on that row.
    void type(last_fcont *row, const QString &text)
    {
        QLineEdit *box = row->value();
        dialog_->activateWindow();
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    }
    // Finds buttons by caption. If none matches, nothing is clicked and no error is raised here;
    // it shows later in `rec_ker` remaining -1.
    void press(const char *caption)
    {
        for (QPushButton *button : dialog_->findChildren<QPushButton *>())
            if (button->text() == QString::fromUtf8(caption))
                QTest::mouseClick(button, Qt::LeftButton);
    }

    std::unique_ptr<last_filt> dialog_;
};

TEST_F(LastFiltTest, RendbenWritesTheValuesIntoTheirConditions)
{
    // Set before prompt(), because the dialog takes today's date as the starting value of a date
    // condition.
    TestClock clock(QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
    prompt(3);
    const auto &rows = dialog_->promptRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->value()->text(), QStringLiteral("0"));
    EXPECT_EQ(rows[1]->value()->text(), QStringLiteral("2024.05.06"));
    EXPECT_EQ(last_filt::relationLabel(QStringLiteral(")")), QStringLiteral(">="));
    EXPECT_EQ(last_filt::relationLabel(QStringLiteral("=")), QStringLiteral(":="));
    type(rows[0], QStringLiteral("1250.50"));
    type(rows[2], QStringLiteral("7"));
    press("Rendben");
    EXPECT_EQ(publicVariables().rec_ker, Value::number(1));
    // The second box was never touched, yet its prefilled date is stored like the typed values.
    EXPECT_EQ(rowsOf(QStringLiteral("_sel"), {"ertek"}), (QStringList{"1250.50", "2024.05.06", "7"}));
}

TEST_F(LastFiltTest, MegseLeavesTheConditionsAsTheyWere)
{
    prompt(2);
    type(dialog_->promptRows()[0], QStringLiteral("99"));
    press("Mégse");
    EXPECT_EQ(publicVariables().rec_ker, Value::number(0));
    // The boxes had starting values such as 0, but cancelling does not store even those.
    EXPECT_EQ(rowsOf(QStringLiteral("_sel"), {"ertek"}), (QStringList{"", ""}));
}

TEST_F(LastFiltTest, TwelveEmptyConditionsAreAllAsked)
{
    // Three rounds of the four fields; each repeated condition still gets a row of its own.
    prompt(12);
    EXPECT_EQ(dialog_->promptRows().size(), 12);
    press("Rendben");
    EXPECT_EQ(rowsOf(QStringLiteral("_sel"), {"ertek"}).size(), 12);
}

TEST_F(LastFiltTest, F12OrTheDotsLookTheValueUpInTheMasterTable)
{
    database_.sqlite(QStringLiteral("create table PARTNER (partnerid integer primary key, nev varchar(40), "
                                    "varos varchar(30)); insert into PARTNER values (5, 'Alfa', 'Pécs'), "
                                    "(17, 'Béta', 'Budapest')"));
    prompt(4);
    const auto &rows = dialog_->promptRows();
    EXPECT_TRUE(rows[0]->lookupButton()->isHidden()) << "the amount has no master table";
    EXPECT_FALSE(rows[3]->lookupButton()->isHidden());
    // The user's part in each search list: the second partner, or Esc.
    std::deque<Qt::Key> answers{Qt::Key_Down, Qt::Key_Escape};
    // Remembers the list already served, so it is not given a second key while it closes. QPointer
    // turns null when the list is destroyed, so a new list at the same address is not mistaken for
    // it.
    QPointer<QWidget> answered;
    // The search list is modal and the F12 key press does not return until it closes, so the
    // answers have to come from a timer running inside the list's own event loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        QWidget *list = QApplication::activeModalWidget();
        if (!qobject_cast<ker_form *>(list) || list == answered || !QTest::qWaitForWindowActive(list))
            return;
        answered = list;
        const Qt::Key key = answers.front();
        answers.pop_front();
        QTest::keyClick(list->windowHandle(), key);
        if (key != Qt::Key_Escape)
            QTest::keyClick(list->windowHandle(), Qt::Key_Return);
    });
    poll.start(5);
    type(rows[3], QString());
    // F12 acts on the focused row. Down moves from partner 5 to partner 17, and Return takes it.
    QTest::keyClick(dialog_->windowHandle(), Qt::Key_F12);
    EXPECT_EQ(rows[3]->value()->text(), QStringLiteral("17"));
    testing::clickAt(rows[3]->lookupButton(), rows[3]->lookupButton()->rect().center());
    EXPECT_EQ(rows[3]->value()->text(), QStringLiteral("17")) << "a cancelled list changes nothing";
    EXPECT_TRUE(answers.empty());
    // The master table is opened for the lookup only and must not remain in the builder's scope.
    EXPECT_FALSE(builderScope_->used(QStringLiteral("PARTNER")));
    // The amount has no master table, so F12 opens no list and gives a message instead.
    type(rows[0], QString());
    QTest::keyClick(dialog_->windowHandle(), Qt::Key_F12);
    EXPECT_EQ(host_.messages(), QStringList{"Nincs beállított törzskapcsolata!"});
}

}  // namespace
}  // namespace tav::test
