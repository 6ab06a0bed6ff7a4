#include "entry/entry_members.h"

#include "entry/a_bill.h"
#include "entry/a_forms.h"
#include "entry/karb_tools.h"
#include "entry/rendez.h"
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

// The hot-key list and the sort order (the list made current, then the
// dialog), for a form that has no operation of that name of its own.
QWidget *offerDialogs(a_forms &form)
{
    const auto offer = [&form](const char *name, std::function<void()> operation) {
        if (!form.isPublished(QLatin1String(name)))
            form.publish(QLatin1String(name), std::move(operation));
    };
    offer("bill_kodok", [&form] { a_bill::run(form); });
    offer("rendez", [&form] {
        form.dataScope().select(form.s_alias.trimmed());
        rendez::run(form.sharedDataScope());
    });
    return nullptr;
}

}  // namespace

void registerEntryMembers()
{
    registerFormMember(QStringLiteral("vezer"), [](a_forms &form) { return new vezer(&form); });
    registerFormMember(QStringLiteral("save"), [](a_forms &form) { return new save_trap(&form); });
    registerFormMember(QStringLiteral("karb_tools"), offerToolbar);
    registerFormMember(QStringLiteral("entry_dialogs"), offerDialogs);
}

void unregisterEntryMembers()
{
    for (const char *name : {"vezer", "save", "karb_tools", "entry_dialogs"})
        unregisterFormMember(QLatin1String(name));
}

}  // namespace tav
