/*
 * Joins a masked text box, a one-day spinner and a popup calendar into one date control. The text
 * box holds the only copy of the date: value() parses it and setValue() rewrites it, and the
 * spinner, the limit check and the calendar all work through these two. Leaving the text box,
 * stepping and closing the calendar each end in commitToSource(), which has to come after the date
 * has been corrected.
 */
#include "foundation/a_date.h"

#include "foundation/resizable.h"
#include "foundation/utility.h"
#include "platform/state/clock.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QMouseEvent>

namespace tav {

namespace {
constexpr int kSpinnerWidth = 16;
constexpr int kTextWidth = 84;
}  // namespace

a_date_textbox::a_date_textbox(a_date *owner) : a_textbox(owner), owner_(owner)
{
    setObjectName(QStringLiteral("A_TEXTBOX1"));
    // The blank character is a space, so the text of an empty box still contains its points;
    // readEntry removes them before it asks whether something was typed.
    setInputMask(QStringLiteral("9999.99.99; "));
}

void a_date_textbox::lostFocus()
{
    a_textbox::lostFocus();
    // The limits come first, so that the source receives the corrected date.
    owner_->checkLimits();
    owner_->commitToSource();
}

void a_date_textbox::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    owner_->showCalendar();
}

a_date_spinner::a_date_spinner(a_date *owner) : QAbstractSpinBox(owner), owner_(owner)
{
    setObjectName(QStringLiteral("Spinner1"));
    // A click on the arrows takes no focus, so it does not set off the text box's lostFocus().
    setFocusPolicy(Qt::NoFocus);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
}

void a_date_spinner::stepBy(int steps)
{
    // Going day by day lets each step meet its limit: two days before max_date, a step of 10 moves
    // the date two days and no further. The source is written once, after the last step.
    for (; steps > 0; --steps)
        owner_->stepUp();
    for (; steps < 0; ++steps)
        owner_->stepDown();
    owner_->commitToSource();
}

a_date::a_date(QWidget *parent)
    : a_control(parent),
      A_TEXTBOX1(new a_date_textbox(this)),
      Spinner1(new a_date_spinner(this)),
      Olecontrol1(new QCalendarWidget(this))
{
    setProperty(resizable::kLaysOutItsChildren, true);
    setFrameShape(QFrame::NoFrame);
    Olecontrol1->setObjectName(QStringLiteral("Olecontrol1"));
    Olecontrol1->setWindowFlags(Qt::Popup);
    Olecontrol1->setFirstDayOfWeek(Qt::Monday);
    Olecontrol1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    Olecontrol1->hide();
    Olecontrol1->installEventFilter(this);
    // Picking a day just hides the calendar; the date is taken over in eventFilter, so that every
    // way of closing it shares one path.
    connect(Olecontrol1, &QCalendarWidget::clicked, Olecontrol1, &QWidget::hide);
    connect(Olecontrol1, &QCalendarWidget::activated, Olecontrol1, &QWidget::hide);

    setValue(Date(Clock::today()));
    A_TEXTBOX1->resize(kTextWidth, A_TEXTBOX1->sizeHint().height());
    setFixedHeight(A_TEXTBOX1->height());
    resize(kTextWidth + 1 + kSpinnerWidth, A_TEXTBOX1->height());
    layoutMembers();
}

Date a_date::value() const
{
    return Date::parse(A_TEXTBOX1->text());
}

void a_date::setValue(const Date &date)
{
    A_TEXTBOX1->setText(date.isEmpty() ? QString() : date.toString());
}

QString a_date::upperMessage(const Date &limit)
{
    return QStringLiteral("A dátum legfeljebb ") + limit.toString() + QStringLiteral(" lehet!");
}

QString a_date::lowerMessage(const Date &limit)
{
    return QStringLiteral("A dátum legalább ") + limit.toString() + QStringLiteral(" legyen!");
}

void a_date::stepUp()
{
    const Date current = value();
    // There is no day to count from, so the first step on an empty or unreadable date gives today.
    if (current.isEmpty()) {
        setValue(Date(Clock::today()));
        return;
    }
    // A date equal to max_date is refused as well, since one more day would cross it; a date
    // already beyond it is left for checkLimits to correct.
    if (!max_date.isEmpty() && current >= max_date) {
        messagebox2(upperMessage(max_date));
        return;
    }
    setValue(Date::fromJulianDay(current.julianDay() + 1));
}

void a_date::stepDown()
{
    const Date current = value();
    if (current.isEmpty()) {
        setValue(Date(Clock::today()));
        return;
    }
    if (!min_date.isEmpty() && current <= min_date) {
        messagebox2(lowerMessage(min_date));
        return;
    }
    setValue(Date::fromJulianDay(current.julianDay() - 1));
}

void a_date::checkLimits()
{
    const Date current = value();
    if (current.isEmpty())
        return;
    if (!max_date.isEmpty() && current > max_date) {
        messagebox2(upperMessage(max_date));
        setValue(max_date);
    }
    // The date is read again because the test above may just have replaced it. Should min_date be
    // later than max_date, min_date wins.
    if (!min_date.isEmpty() && value() < min_date) {
        messagebox2(lowerMessage(min_date));
        setValue(min_date);
    }
}

void a_date::showCalendar()
{
    const Date current = value();
    // An empty date opens on today, and closing the calendar without a pick then writes today.
    Olecontrol1->setSelectedDate(current.isEmpty() ? Clock::today() : current.toQDate());
    QPalette palette = Olecontrol1->palette();
    palette.setColor(QPalette::Text, A_TEXTBOX1->palette().color(QPalette::Text));
    Olecontrol1->setPalette(palette);
    // The calendar is a popup window of its own, so its position must be in screen coordinates.
    Olecontrol1->move(A_TEXTBOX1->mapToGlobal(QPoint(0, A_TEXTBOX1->height())));
    Olecontrol1->show();
    Olecontrol1->setFocus();
}

bool a_date::eventFilter(QObject *watched, QEvent *event)
{
    // The calendar closing (a click on a day, Esc, a click elsewhere) hands its date over.
    if (watched == Olecontrol1 && event->type() == QEvent::Hide) {
        setValue(Date(Olecontrol1->selectedDate()));
        commitToSource();
    }
    return a_control::eventFilter(watched, event);
}

std::optional<Value> a_date::readEntry(const Field &field) const
{
    (void)field;
    const Date date = value();
    // A box with nothing but points is a cleared field and yields an empty date, whereas
    // 2024.13.45 has digits left over and is rejected.
    if (date.isEmpty() && !A_TEXTBOX1->text().remove(u'.').trimmed().isEmpty())
        return std::nullopt;  // typed, but not a date
    return Value::date(date);
}

void a_date::showValue(const Value &value, const Field &field)
{
    (void)field;
    setValue(value.type() == Type::DateTime ? value.toDateTime().date() : value.toDate());
}

void a_date::resizeEvent(QResizeEvent *event)
{
    a_control::resizeEvent(event);
    layoutMembers();
}

void a_date::layoutMembers()
{
    const int h = A_TEXTBOX1->height();
    // The inverse of the constructor's sum: 84 + 1 + 16 gives a width of 101, and 101 - 16 - 1
    // gives back 84. The minimum of 1 keeps a very narrow control from producing a negative width.
    const int textWidth = std::max(1, width() - kSpinnerWidth - 1);
    A_TEXTBOX1->setGeometry(0, 0, textWidth, h);
    Spinner1->setGeometry(textWidth + 1, 0, kSpinnerWidth, h);
}

}  // namespace tav
