/*
 * Shares the opener's data scope with the layout row and with any further dialog opened from here,
 * so that they all work on the same current row.
 */
#include "query/layout_dialog.h"

#include "foundation/form_windows.h"

#include <QKeyEvent>

namespace tav {

layout_dialog::layout_dialog(QWidget *parent, std::shared_ptr<DataScope> callerScope)
    : a_form(parent, std::move(callerScope)), row_(dataScope())
{
}

void layout_dialog::openOnSameRow(const QString &className, const FormArguments &arguments)
{
    runModalForm(className, arguments, sharedDataScope());
}

void layout_dialog::keyPressEvent(QKeyEvent *event)
{
    // Esc releases the form and returns at once, so the base class does not handle the key as
    // well.
    if (event->key() == Qt::Key_Escape) {
        release();
        return;
    }
    a_form::keyPressEvent(event);
}

}  // namespace tav
