#include "entry/entry_members.h"

#include "entry/a_forms.h"
#include "entry/karb_tools.h"
#include "entry/vezer.h"
#include "foundation/form_windows.h"
#include "platform/rows/data_scope.h"

#include <QMainWindow>
#include <QMdiArea>

namespace tav {

namespace {

bool someFormShowsToolbar()
{
    for (a_form *open : a_form::openForms()) {
        const auto *form = qobject_cast<a_forms *>(open);
        if (form && form->otoolbar && form->otoolbar->isVisible())
            return true;
    }
    return false;
}

// The toolbar: for a form that is not a child form, was given fewer than two
// arguments, while no open data-entry form shows one. It docks in the main
// window, not on the form, so the factory adds no member to the form.
QWidget *offerToolbar(a_forms &form)
{
    if (form.child_form || form.initArguments().size() >= 2 || someFormShowsToolbar())
        return nullptr;
    QMainWindow *main = formArea() ? qobject_cast<QMainWindow *>(formArea()->window()) : nullptr;
    auto *bar = new karb_tools(&form, main);
    bar->show();
    form.otoolbar = bar;
    return nullptr;
}

}  // namespace

void registerEntryMembers()
{
    registerFormMember(QStringLiteral("vezer"), [](a_forms &form) { return new vezer(&form); });
    registerFormMember(QStringLiteral("save"), [](a_forms &form) { return new save_trap(&form); });
    registerFormMember(QStringLiteral("karb_tools"), offerToolbar);
}

void unregisterEntryMembers()
{
    for (const char *name : {"vezer", "save", "karb_tools"})
        unregisterFormMember(QLatin1String(name));
}

}  // namespace tav
