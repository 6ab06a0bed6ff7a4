#pragma once
// The date control: a text box ('yyyy.mm.dd', today at the start), a
// spinner right after it that steps one day, and a drop-down calendar that a
// double click on the text box opens. Optional limits `min_date` and
// `max_date` (empty: none) are kept with a message when the text box is left
// or the spinner would cross them.

#include "foundation/base_controls.h"
#include "platform/value/value.h"

#include <QAbstractSpinBox>
#include <QFrame>

class QCalendarWidget;

namespace tav {

class a_date;

// The date's text box: leaving it checks the limits, a double click opens the calendar.
class a_date_textbox : public a_textbox {
    Q_OBJECT
public:
    explicit a_date_textbox(a_date *owner);

protected:
    void lostFocus() override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    a_date *owner_;
};

// Up and down arrows only; each step moves the date one day.
class a_date_spinner : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit a_date_spinner(a_date *owner);
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    a_date *owner_;
};

// Bound to a date field (or a date-time field, at midnight).
class a_date : public a_control<QFrame>, public bound_control {
    Q_OBJECT
public:
    explicit a_date(QWidget *parent = nullptr);

    Date max_date;  //!< latest date allowed; empty: no limit
    Date min_date;  //!< earliest date allowed; empty: no limit

    a_date_textbox *A_TEXTBOX1;
    a_date_spinner *Spinner1;
    QCalendarWidget *Olecontrol1;  //!< the drop-down calendar, hidden until opened

    // The date in the text box; empty when the text is not a date.
    Date value() const;
    void setValue(const Date &date);

    // The spinner's steps: one day later or earlier, unless that crosses a limit.
    void stepUp();
    void stepDown();
    // Leaving the text box: a date beyond a limit becomes the limit, with the message.
    void checkLimits();
    // Opens the calendar under the text box, on the text box's date.
    void showCalendar();

protected:
    void resizeEvent(QResizeEvent *event) override;
    const QWidget *boundWidget() const override { return this; }
    std::optional<Value> readEntry(const Field &field) const override;
    void showValue(const Value &value, const Field &field) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutMembers();
    static QString upperMessage(const Date &limit);
    static QString lowerMessage(const Date &limit);
};

}  // namespace tav
