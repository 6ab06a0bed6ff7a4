#include "query/layout_dialog.h"

#include "foundation/class_registry.h"
#include "foundation/form_windows.h"
#include "query/calcul.h"
#include "query/groups.h"
#include "query/printwhen.h"
#include "query/properties.h"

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
    if (event->key() == Qt::Key_Escape) {
        release();
        return;
    }
    a_form::keyPressEvent(event);
}

void registerLayoutDialogs()
{
    registerFormClass<properties>(QStringLiteral("properties"));
    registerFormClass<printwhen>(QStringLiteral("printwhen"));
    registerFormClass<calcul>(QStringLiteral("calcul"));
    registerFormClass<groups>(QStringLiteral("groups"));
}

}  // namespace tav
