/*
 * Moves a form from row to row, fires its view timer by hand and reads the log back through
 * history() to see which showings leave an entry. Calling Timer1_Timer directly stands in for the
 * ten seconds the timer would need. The tests compare the whole log, so an extra entry fails them
 * as surely as a missing one, and they check ui_ for messages because logging must never disturb
 * the user.
 */
#include "aru_fixture.h"

#include "platform/state/public_variables.h"

namespace tav {
namespace {

using test::aru_form;

using ViewLog = test::AruFormTest;

TEST_F(ViewLog, ARowShownLongEnoughIsLoggedOnceUntilAnotherIs)
{
    const auto form = open();
    ASSERT_TRUE(form);
    const QString table = aruTableId();
    EXPECT_FALSE(form->Timer1->isActive()) << "the row shown on opening is not logged";

    form->next_row();
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_EQ(form->Timer1->interval(), 10000);
    EXPECT_TRUE(history().isEmpty()) << "nothing before the timer fires";
    form->Timer1_Timer();
    EXPECT_FALSE(form->Timer1->isActive());
    // The handler stops the timer and adds one entry: user 1, the table's id, row 2 and the mark
    // S.
    EXPECT_EQ(history(), (QList<QStringList>{{"1", table, "2", "S"}}));
    form->Timer1_Timer();
    EXPECT_EQ(history().size(), 1) << "once per showing";

    // Row 2 is still the last one logged, so showing it again adds nothing.
    form->one_row_in();
    form->Timer1_Timer();
    EXPECT_EQ(history().size(), 1) << "the same row again";

    form->next_row();
    form->Timer1_Timer();
    // A row is compared with the last logged one only, not with the whole log: 2, 3, 2 gives three
    // entries.
    form->previous_row();
    form->Timer1_Timer();
    EXPECT_EQ(history(), (QList<QStringList>{{"1", table, "2", "S"}, {"1", table, "3", "S"}, {"1", table, "2", "S"}}))
        << "another row and back";
    EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.messages().join(u'|').toStdString();
}

TEST_F(ViewLog, IdsOfAnyWidthAreLoggedWhole)
{
    // 10000000000 does not fit in 32 bits, so an id narrowed to int on its way to the log would
    // come out as another number.
    sql(QStringLiteral("insert into aru (aruid, kod) values (10000000000, 'NAGY')"));
    publicVariables().useridm = 1000;
    const auto form = open();
    ASSERT_TRUE(form);
    form->bottom_row();
    form->Timer1_Timer();
    EXPECT_EQ(history(), (QList<QStringList>{{"1000", aruTableId(), "10000000000", "S"}}));
}

TEST_F(ViewLog, AFailedEntryIsSilentAndTriedAtTheNextShowing)
{
    const auto form = open();
    ASSERT_TRUE(form);
    // The trigger makes the insert into history fail. The second one_row_in shows row 1 again, so
    // the final entry proves that a failed insert does not count the row as logged.
    sql(QStringLiteral("create trigger nincs_naplo before insert on history begin select raise(abort, 'tele'); end"));
    form->one_row_in();
    form->Timer1_Timer();
    EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.messages().join(u'|').toStdString();
    sql(QStringLiteral("drop trigger nincs_naplo"));
    form->one_row_in();
    form->Timer1_Timer();
    EXPECT_EQ(history(), (QList<QStringList>{{"1", aruTableId(), "1", "S"}}));
}

TEST_F(ViewLog, RowsWithoutANumberAboveZeroAndTheHistoryFormAreNotLogged)
{
    makeEgyseg();
    // Differs from aru_form in its object name alone, so the name must be what keeps its rows out
    // of the log.
    class named_aru_form : public aru_form {
    public:
        named_aru_form(const FormArguments &arguments, QWidget *parent) : aru_form(arguments, parent)
        {
            setObjectName(QStringLiteral("History"));
        }
    };
    const auto texts = open<test::egyseg_form>();
    ASSERT_TRUE(texts);
    texts->one_row_in();
    texts->Timer1_Timer();

    const auto history_form = open<named_aru_form>();
    ASSERT_TRUE(history_form);
    history_form->one_row_in();
    history_form->Timer1_Timer();

    sql(QStringLiteral("delete from aru"));
    const auto empty = open();
    ASSERT_TRUE(empty);
    empty->megjegyezve = false;
    empty->Timer1_Timer();
    EXPECT_EQ(empty->t()->value(QStringLiteral("aruid"))->toInt(), 0) << "a blank buffer";

    EXPECT_TRUE(history().isEmpty());
    EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.messages().join(u'|').toStdString();
}

}  // namespace
}  // namespace tav
