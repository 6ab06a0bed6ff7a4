// The data-entry form's grid view: the list in the list grid over the whole
// form, and back to the single row. Each control gets back the visibility it
// had before the switch, so inputs the dictionary or browsing hides stay hidden.

#include "entry/a_forms.h"

#include "entry/a_kgrid.h"
#include "foundation/widget_properties.h"


namespace tav {

void a_forms::grid_style()
{
    const bool toGrid = a_kgrid1 == nullptr;
    if (toGrid) {
        a_kgrid1 = new a_kgrid(this);
        a_kgrid1->setObjectName(QStringLiteral("a_kgrid1"));
        a_kgrid1->setup(s_alias.trimmed(), QStringLiteral("struk"), this);
        // The key dispatcher stays, out of sight, to take the hot keys.
        const QWidget *dispatcher = memberControl(this, QStringLiteral("vezer"));
        hiddenForGrid_.clear();
        for (QWidget *control : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (control == a_kgrid1 || control == dispatcher || control->isWindow())
                continue;
            hiddenForGrid_.emplace_back(control, control->isHidden());
            control->hide();
        }
        a_kgrid1->setGeometry(5, 10, width() - 10, height() - 30);
        a_kgrid1->show();
        a_kgrid1->setFocus();
        return;
    }
    resize(old_width, old_height);
    a_kgrid1->hide();
    for (const auto &[control, wasHidden] : hiddenForGrid_)
        if (control)
            control->setVisible(!wasHidden);
    hiddenForGrid_.clear();
    one_row_in();
    delete a_kgrid1;
    a_kgrid1 = nullptr;
    focusDispatcher();
}

}  // namespace tav
