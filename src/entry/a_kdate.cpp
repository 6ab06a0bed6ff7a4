/*
 * Joins a text box, a one-day spinner and a drop-down calendar into one date field. The text box
 * holds the date: typing, stepping and picking all end there, and date() parses it back from the
 * text. The limits are built once, on the first show, step or check, and both stepping and leaving
 * the box pass through them. The calendar writes its day back through an event filter when it
 * hides.
 */
#include "entry/a_kdate.h"

#include "foundation/key_codes.h"
#include "foundation/utility.h"
#include "platform/state/clock.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>

namespace tav {

kdate_textbox::kdate_textbox(a_kdate *owner) : a_ktextbox(owner), owner_(owner)
{
    setObjectName(QStringLiteral("A_ktextbox1"));
}

void kdate_textbox::keyPressEvent(QKeyEvent *event)
{
    const int code = keyPressOf(*event).code;
    if (code == keys::Space && text().trimmed().isEmpty()) {
        owner_->setDate(Clock::todayValue());
        return;
    }
    if (code == keys::Space || code == keys::F4) {
        owner_->showCalendar();
        return;
    }
    a_ktextbox::keyPressEvent(event);
}

void kdate_textbox::mouseDoubleClickEvent(QMouseEvent *event)
{
    (void)event;
    owner_->showCalendar();
}

void kdate_textbox::leaving(int key)
{
    // The base class finishes its own leaving work before the limits may replace the date.
    a_ktextbox::leaving(key);
    owner_->keepLimits();
}

kdate_spinner::kdate_spinner(a_kdate *owner) : QAbstractSpinBox(owner), owner_(owner)
{
    setObjectName(QStringLiteral("a_spinnerdate"));
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setFocusPolicy(Qt::NoFocus);
    setEnabled(false);
}

void kdate_spinner::stepBy(int steps)
{
    // Just the direction counts, so a page step of ten still moves one day.
    owner_->step(steps > 0 ? 1 : -1);
}

a_kdate::a_kdate(QWidget *parent) : a_container(parent)
{
    A_ktextbox1 = new kdate_textbox(this);
    a_spinnerdate = new kdate_spinner(this);
    a_spinnerdate->setFixedWidth(18);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(A_ktextbox1, 1);
    layout->addWidget(a_spinnerdate);
    Olecontrol1 = new QCalendarWidget(this);
    Olecontrol1->setObjectName(QStringLiteral("Olecontrol1"));
    Olecontrol1->setWindowFlags(Qt::Popup);
    Olecontrol1->hide();
    Olecontrol1->installEventFilter(this);
    // Choosing a day just hides the calendar; eventFilter then stores the date.
    connect(Olecontrol1, &QCalendarWidget::clicked, Olecontrol1, &QWidget::hide);
    connect(Olecontrol1, &QCalendarWidget::activated, Olecontrol1, &QWidget::hide);
}

void a_kdate::setUp()
{
    if (setUp_)
        return;
    // min_date_text is read here one time, so it has to be set before the first show, step or
    // check.
    setUp_ = true;
    limits_ = date_limits::around(Clock::todayValue(), min_date_text);
}

void a_kdate::showEvent(QShowEvent *event)
{
    setUp();
    a_container::showEvent(event);
}

Date a_kdate::date() const
{
    return Date::parse(A_ktextbox1->text().trimmed());
}

void a_kdate::setDate(const Date &date)
{
    A_ktextbox1->setValue(Value::date(date));
}

void a_kdate::step(int direction)
{
    setUp();
    const date_limits::kept r = limits_.step(date(), direction, Clock::todayValue());
    if (!r.message.isEmpty())
        messagebox2(r.message);
    setDate(r.date);
}

void a_kdate::keepLimits()
{
    setUp();
    const date_limits::kept r = limits_.keep(date());
    if (r.message.isEmpty())
        return;
    messagebox2(r.message);
    setDate(r.date);
}

void a_kdate::showCalendar()
{
    const Date shown = date();
    // A day is selected on each opening, because the hide writes back whatever is selected then.
    Olecontrol1->setSelectedDate(shown.isEmpty() ? Clock::today() : shown.toQDate());
    QPalette p = Olecontrol1->palette();
    p.setColor(QPalette::Text, A_ktextbox1->palette().color(QPalette::Text));
    Olecontrol1->setPalette(p);
    // A popup is a window of its own, so its place is given in screen coordinates, just under the
    // text box.
    Olecontrol1->move(A_ktextbox1->mapToGlobal(QPoint(0, A_ktextbox1->height())));
    Olecontrol1->show();
    Olecontrol1->setFocus(Qt::PopupFocusReason);
}

bool a_kdate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Olecontrol1 && event->type() == QEvent::Hide)
        setDate(Date(Olecontrol1->selectedDate()));
    return a_container::eventFilter(watched, event);
}

}  // namespace tav
