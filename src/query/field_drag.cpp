/*
 * Climbs from the innermost widget under the pointer through its parents until one is a drop
 * target, so a grid's inner viewport finds its grid.
 */
#include "query/field_drag.h"

#include <QWidget>

namespace tav {

field_drop_target *dropTargetAt(QWidget *from, const QPoint &global, QPoint *local)
{
    QWidget *window = from->window();
    for (QWidget *widget = window->childAt(window->mapFromGlobal(global)); widget; widget = widget->parentWidget()) {
        if (auto *target = dynamic_cast<field_drop_target *>(widget)) {
            *local = widget->mapFromGlobal(global);
            return target;
        }
    }
    return nullptr;
}

}  // namespace tav
