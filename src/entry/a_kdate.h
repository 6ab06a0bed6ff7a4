#pragma once
// The date field: a dictionary text box for a date column, a spinner that
// steps one day, a drop-down calendar, and the limits min_date (the
// instance's date, else 100 years back) and max_date (always two years ahead).
// An empty date stays empty on leaving; the calendar opens on today then.

#include "entry/a_ktextbox.h"

#include <QAbstractSpinBox>

class QCalendarWidget;

namespace tav {

class a_kdate;

// The date box: Space in an empty box gives today; Space in a filled box,
// F4 and a double click open the calendar; leaving keeps the limits.
class kdate_textbox : public a_ktextbox {
    Q_OBJECT
public:
    explicit kdate_textbox(a_kdate *owner);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaving(int key) override;

private:
    a_kdate *owner_;
};

class kdate_spinner : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit kdate_spinner(a_kdate *owner);
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    a_kdate *owner_;
};

class a_kdate : public a_container {
    Q_OBJECT
public:
    explicit a_kdate(QWidget *parent = nullptr);

    kdate_textbox *A_ktextbox1;
    kdate_spinner *a_spinnerdate;  //!< disabled and outside the tab order until the host enables it
    QCalendarWidget *Olecontrol1;  //!< the drop-down calendar, hidden until opened

    // The earliest date as the instance gives it ('yyyy.mm.dd'); read at set-up.
    QString min_date_text;
    const date_limits &limits() const { return limits_; }

    Date date() const;
    void setDate(const Date &date);
    // One day on or back within the limits (the spinner).
    void step(int direction);
    // The limits on leaving: a date beyond one becomes the limit, with the message.
    void keepLimits();
    void showCalendar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setUp();
    date_limits limits_;
    bool setUp_ = false;
};

}  // namespace tav
