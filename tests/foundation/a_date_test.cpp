/*
 * Works a date box through the widgets a user touches: leaving the text box, stepping the spinner
 * and closing the calendar. Each test puts one a_date on a fresh form, acts on it and reads the
 * outcome from value(), while ui_ collects the messages that would otherwise appear on screen. The
 * limit cases share one form, so each sets both limits and the start value anew.
 */
#include "form_fixture.h"
#include "foundation/a_date.h"
#include "foundation/a_form.h"
#include "platform/state/clock.h"

#include <QCalendarWidget>
#include <QFocusEvent>

namespace tav {
namespace {

using ADate = testing::FormTest;

Date ymd(int y, int m, int d)
{
    return Date::fromYmd(y, m, d);
}

class date_form : public a_form {
public:
    date_form() { date = new a_date(this); }
    a_date *date;
};

TEST_F(ADate, LimitsAreKeptWithTheirMessages)
{
    enum class Action { Leave, Up, Down };
    struct Case {
        Date start, min, max;
        Action action;
        Date result;
        const char *message;  // nullptr: none
    };
    // A default Date as a limit means that side is open.
    const Date none;
    // Limits are inclusive. Up from 2024.12.30 reaches the maximum 2024.12.31 without a message,
    // while Up from the maximum itself stays there and gives one. Leave pulls a value outside the
    // range to the nearer limit.
    const Case cases[] = {
        {ymd(2025, 3, 4), none, ymd(2024, 12, 31), Action::Leave, ymd(2024, 12, 31),
         "A dátum legfeljebb 2024.12.31 lehet!"},
        {ymd(2024, 12, 31), none, ymd(2024, 12, 31), Action::Up, ymd(2024, 12, 31),
         "A dátum legfeljebb 2024.12.31 lehet!"},
        {ymd(2024, 12, 30), none, ymd(2024, 12, 31), Action::Up, ymd(2024, 12, 31), nullptr},
        {ymd(2023, 5, 1), ymd(2024, 1, 1), none, Action::Leave, ymd(2024, 1, 1), "A dátum legalább 2024.01.01 legyen!"},
        {ymd(2024, 1, 1), ymd(2024, 1, 1), none, Action::Down, ymd(2024, 1, 1), "A dátum legalább 2024.01.01 legyen!"},
        {ymd(2024, 1, 2), ymd(2024, 1, 1), none, Action::Down, ymd(2024, 1, 1), nullptr},
        {ymd(2024, 6, 15), ymd(2024, 1, 1), ymd(2024, 12, 31), Action::Leave, ymd(2024, 6, 15), nullptr},
        // Without limits the spinner crosses month and year ends.
        {ymd(2024, 1, 1), none, none, Action::Down, ymd(2023, 12, 31), nullptr},
        {ymd(2024, 2, 28), none, none, Action::Up, ymd(2024, 2, 29), nullptr},
        {ymd(2023, 12, 31), none, none, Action::Up, ymd(2024, 1, 1), nullptr},
    };
    std::unique_ptr<date_form> form(a_form::create(new date_form));
    a_date *date = form->date;
    for (const Case &c : cases) {
        // Messages left from the case before would spoil the count of exactly one below. Setting a
        // start value outside the limits must add no message of its own for the same reason.
        ui_.clear();
        date->min_date = c.min;
        date->max_date = c.max;
        date->setValue(c.start);
        if (c.action == Action::Leave) {
            // The event goes straight to the text box, so the form need not be shown or hold the
            // real focus.
            QFocusEvent out(QEvent::FocusOut);
            QApplication::sendEvent(date->A_TEXTBOX1, &out);
        } else {
            date->Spinner1->stepBy(c.action == Action::Up ? 1 : -1);
        }
        EXPECT_EQ(date->value().toString(), c.result.toString()) << c.start.toString().toStdString();
        if (c.message) {
            ASSERT_EQ(ui_.messages().size(), 1) << c.start.toString().toStdString();
            EXPECT_EQ(ui_.messages()[0], QString::fromUtf8(c.message));
            EXPECT_EQ(ui_.calls()[0].style, 48);
        } else {
            EXPECT_TRUE(ui_.messages().isEmpty()) << c.start.toString().toStdString();
        }
    }
}

TEST_F(ADate, StartsTodayShowsDotsAndKeepsTheSpinnerBesideTheTextBox)
{
    // The clock must be in place before the form is created, because the box takes its starting
    // date from it.
    TestClock clock(QDateTime(QDate(2026, 12, 27), QTime(10, 0)));
    std::unique_ptr<date_form> form(a_form::create(new date_form));
    a_date *date = form->date;
    EXPECT_EQ(date->A_TEXTBOX1->text(), QStringLiteral("2026.12.27"));
    EXPECT_EQ(date->value(), ymd(2026, 12, 27));
    // A spinner without focus leaves the focus in the text box when clicked, so stepping does not
    // set off the check made on leaving.
    EXPECT_EQ(date->Spinner1->focusPolicy(), Qt::NoFocus);
    form->show();
    // The height of 40 is not kept: the control falls back to the height of its text box.
    date->resize(200, 40);
    EXPECT_EQ(date->height(), date->A_TEXTBOX1->height());
    // QRect::right() is the last pixel inside the rectangle, so adding 2 leaves one free pixel.
    // The widths with that pixel fill the whole control.
    EXPECT_EQ(date->Spinner1->x(), date->A_TEXTBOX1->geometry().right() + 2);  // 1 pixel apart
    EXPECT_EQ(date->Spinner1->height(), date->A_TEXTBOX1->height());
    EXPECT_EQ(date->A_TEXTBOX1->width() + 1 + date->Spinner1->width(), date->width());
}

TEST_F(ADate, CalendarOpensOnTheDateAndHandsTheChosenDayBack)
{
    std::unique_ptr<date_form> form(a_form::create(new date_form));
    form->show();
    a_date *date = form->date;
    date->setValue(ymd(2024, 3, 10));
    date->showCalendar();
    EXPECT_TRUE(date->Olecontrol1->isVisible());
    EXPECT_EQ(date->Olecontrol1->selectedDate(), QDate(2024, 3, 10));
    // The 21st differs from the opening 10th, so the final check cannot pass on a value that was
    // merely left unchanged.
    date->Olecontrol1->setSelectedDate(QDate(2024, 3, 21));
    date->Olecontrol1->hide();  // the calendar closes (it lost the focus)
    EXPECT_EQ(date->value(), ymd(2024, 3, 21));
}

}  // namespace
}  // namespace tav
