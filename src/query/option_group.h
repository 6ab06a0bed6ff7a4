#pragma once
// An option group: radio buttons of which one is chosen, its value the
// chosen button's number (1, 2, ...). It may be bound to a number field of a
// row (bound_control.h); a click on a button commits the choice.

#include "foundation/bound_control.h"

#include <QList>
#include <QWidget>

class QButtonGroup;
class QRadioButton;

namespace tav {

class option_group : public QWidget, public bound_control {
    Q_OBJECT
public:
    explicit option_group(QWidget *parent = nullptr);

    // Adds the next option at `geometry` of the group; its number is the count so far.
    QRadioButton *addOption(const QString &caption, const QRect &geometry);
    QRadioButton *option(int number) const;
    int value() const;
    void setValue(int number);

signals:
    // The user chose option `number`.
    void chosen(int number);

protected:
    const QWidget *boundWidget() const override { return this; }
    std::optional<Value> readEntry(const Field &field) const override;
    void showValue(const Value &value, const Field &field) override;

private:
    QButtonGroup *group_;
};

}  // namespace tav
