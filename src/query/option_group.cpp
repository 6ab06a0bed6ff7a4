/*
 * Numbers radio buttons from 1 and exposes the checked number as a bound value.
 */
#include "query/option_group.h"

#include <QButtonGroup>
#include <QRadioButton>

namespace tav {

option_group::option_group(QWidget *parent) : QWidget(parent), group_(new QButtonGroup(this))
{
    // idClicked doesn't fire on setChecked, so setValue and showValue commit nothing. The commit
    // comes first, so listeners to `chosen` run after it.
    connect(group_, &QButtonGroup::idClicked, this, [this](int number) {
        commitToSource();
        emit chosen(number);
    });
}

QRadioButton *option_group::addOption(const QString &caption, const QRect &geometry)
{
    auto *button = new QRadioButton(caption, this);
    button->setGeometry(geometry);
    group_->addButton(button, int(group_->buttons().size()) + 1);
    if (group_->buttons().size() == 1)
        button->setChecked(true);
    return button;
}

QRadioButton *option_group::option(int number) const
{
    return qobject_cast<QRadioButton *>(group_->button(number));
}

int option_group::value() const
{
    // With no button checked the id is -1, and 1 is returned.
    return group_->checkedId() > 0 ? group_->checkedId() : 1;
}

void option_group::setValue(int number)
{
    // An unknown number leaves the choice as it was.
    if (QRadioButton *button = option(number))
        button->setChecked(true);
}

std::optional<Value> option_group::readEntry(const Field &field) const
{
    // Character fields get no entry from the group.
    if (field.type == Type::Character)
        return std::nullopt;
    return Value::number(value());
}

void option_group::showValue(const Value &value, const Field &)
{
    setValue(int(value.toInt()));
}

}  // namespace tav
