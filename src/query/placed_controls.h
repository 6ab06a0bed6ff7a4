#pragma once
// Small controls the dialogs place at fixed positions of their form.

#include "foundation/base_controls.h"

#include <QToolButton>

namespace tav {

inline v_label *placedCaption(const QString &text, QWidget *parent, int x, int y, int width = 110)
{
    auto *label = new v_label(text, parent);
    label->setGeometry(x, y, width, 22);
    return label;
}

// A button showing a picture (a symbol) with a tool tip.
inline QToolButton *pictureButton(const QString &picture, const QString &tip, QWidget *parent, int x, int y)
{
    auto *button = new QToolButton(parent);
    button->setText(picture);
    button->setToolTip(tip);
    button->setGeometry(x, y, 28, 26);
    return button;
}

}  // namespace tav
