/*
 * Finds the data-entry host a control belongs to by climbing its parents, and lets an a_forms form
 * act as one through an adapter that forwards to the form's own members. The adapter is made on
 * first request as a child object of the form, which then owns it, and later requests find it
 * again. The tab position counted here is what the adapter compares with the form's last_object.
 */
#include "entry/entry_host.h"

#include "entry/a_forms.h"

#include <QWidget>

namespace tav {

namespace {

// A data-entry form seen through the contract; a child object of the form.
class forms_entry_host : public QObject, public entry_host {
public:
    explicit forms_entry_host(a_forms &form) : QObject(&form), form_(form) {}

    QString editmode() const override { return form_.editmode(); }
    bool is_last_object(const QWidget *control) const override
    {
        // tab_index gives 0 for a control outside the chain, so a last_object of 0 must be ruled
        // out first or the two would match.
        return form_.last_object > 0 && tab_index(control) == form_.last_object;
    }
    QString first_order() const override { return form_.first_order; }
    DataScope &entryScope() const override { return form_.dataScope(); }
    QString listAlias() const override { return form_.s_alias.trimmed(); }
    void rogzit() override { run(QStringLiteral("rogzit")); }
    void edit_undo() override { run(QStringLiteral("edit_undo")); }
    QString ujkod(const QString &field) override { return form_.ujkod(field); }

private:
    void run(const QString &operation)
    {
        // An operation the form does not publish is passed over silently.
        if (form_.isPublished(operation))
            form_.runOperation(operation);
    }
    a_forms &form_;
};

entry_host *adapterOf(a_forms &form)
{
    for (QObject *child : form.children()) {
        if (auto *adapter = dynamic_cast<forms_entry_host *>(child))
            return adapter;
    }
    return new forms_entry_host(form);
}

}  // namespace

entry_host *entry_host::of(const QWidget *control)
{
    for (const QWidget *w = control; w; w = w->parentWidget()) {
        if (auto *host = dynamic_cast<entry_host *>(const_cast<QWidget *>(w)))
            return host;
        if (auto *form = qobject_cast<a_forms *>(const_cast<QWidget *>(w)))
            return adapterOf(*form);
    }
    return nullptr;
}

int tab_index(const QWidget *control)
{
    const QWidget *window = control ? control->window() : nullptr;
    if (!window)
        return 0;
    int index = 0;
    // The focus chain is a ring, so coming back to the window ends the count. Widgets that refuse
    // focus are counted too.
    for (const QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        ++index;
        if (w == control)
            return index;
    }
    return 0;
}

}  // namespace tav
