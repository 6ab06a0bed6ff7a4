/*
 * Puts the launcher's system menu on the main window and handles its exit. Load() finds the window
 * through the parent and builds the menu, whose entries open forms by name through
 * openSystemForm(), while the last one runs kilep(). The menu belongs to the window's menu bar,
 * and pad_ only points to it.
 */
#include "launcher/menu_start.h"

#include "foundation/form_windows.h"
#include "foundation/utility.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>

namespace tav {

bool openSystemForm(const QString &className)
{
    if (!formClassAvailable(className))
        return false;
    a_form *form = createForm(className);
    if (form)
        showForm(form);
    return form != nullptr;
}

menu_start::menu_start(const FormArguments &, QWidget *parent) : a_form(parent)
{
    setObjectName(QStringLiteral("menu_start"));
    hide();
}

bool menu_start::Load()
{
    if (!a_form::Load())
        return false;
    // The parent may be a widget inside the main window; window() climbs to the top. Without a
    // QMainWindow there is no menu bar and the load fails.
    auto *window = qobject_cast<QMainWindow *>(parentWidget() ? parentWidget()->window() : nullptr);
    if (!window)
        return false;
    QMenuBar *bar = window->menuBar();
    bar->clear();
    pad_ = bar->addMenu(QStringLiteral("&File"));
    const struct {
        const char *caption;
        const char *form;
    } items[] = {
        {"Indítási opciók", "inibeall"},
        {"Dokumentáció", "tav_leiras"},
        {"Program frissítés", "frissit"},
        {"Adatállomány mentése", "backup"},
    };
    for (const auto &item : items) {
        const QString form = QLatin1String(item.form);
        // The name is captured by value because `items` ends with this call.
        pad_->addAction(QString::fromUtf8(item.caption), pad_, [form] { openSystemForm(form); });
    }
    pad_->addAction(QStringLiteral("Kilép"), this, &menu_start::kilep);
    return true;
}

void menu_start::kilep()
{
    // Each form goes through its own close, so that one being edited can
    // ask about its changes.
    QList<QPointer<a_form>> forms;
    for (a_form *form : a_form::openForms())
        if (form != this)
            forms.append(form);
    // Closing one form may delete another, so each pointer is tested again just before use.
    for (const QPointer<a_form> &form : forms)
        if (form)
            form->close();
    if (auto *bar = qobject_cast<QMenuBar *>(pad_ ? pad_->parentWidget() : nullptr))
        bar->clear();
    pad_ = nullptr;
    QCoreApplication::exit(0);
}

}  // namespace tav
