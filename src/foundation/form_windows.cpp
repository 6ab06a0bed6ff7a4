/*
 * Opens forms either modeless, inside the document area or as separate windows, or modal with a
 * nested event loop. The area is shared state set through setFormArea, and showForm consults it on
 * each call. runModalForm creates a form, waits in execModal, deletes the form and then reads the
 * result from the public variables.
 */
#include "foundation/form_windows.h"

#include "foundation/a_form.h"
#include "platform/state/public_variables.h"

#include <QEvent>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace tav {

namespace {

QPointer<QMdiArea> &area()
{
    // A QPointer turns null when the area is destroyed, after which showForm opens separate
    // windows.
    static QPointer<QMdiArea> current;
    return current;
}

// Quits a loop when the watched window closes or hides.
class CloseWatcher : public QObject {
public:
    CloseWatcher(QWidget *window, QEventLoop *loop) : loop_(loop) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide || event->type() == QEvent::Destroy)
            loop_->quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop *loop_;
};

}  // namespace

void setFormArea(QMdiArea *mdiArea)
{
    area() = mdiArea;
}

QMdiArea *formArea()
{
    return area().data();
}

void showForm(a_form *form)
{
    QMdiArea *mdi = formArea();
    if (!mdi || form->ltoplevel) {
        form->setParent(nullptr, Qt::Window);
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
        form->activateWindow();
        return;
    }
    const QSize designed = form->size();
    QMdiSubWindow *sub = mdi->addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    // The sub-window's frame comes on top of the form's own size.
    sub->resize(sub->size() + designed - form->size());
    mdi->setActiveSubWindow(sub);
}

void execModal(QWidget *window)
{
    if (!window->isWindow())
        window->setParent(nullptr, Qt::Dialog);
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    const QPointer<QWidget> guard(window);
    CloseWatcher watcher(window, &loop);
    window->show();
    window->activateWindow();
    // A window that closed during show() has already sent its Hide event; entering the loop then
    // would wait for a quit that never comes.
    if (guard && window->isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (guard)
        window->removeEventFilter(&watcher);
}

std::optional<Value> runModalForm(const QString &className, const FormArguments &arguments,
                                  std::shared_ptr<DataScope> callerScope)
{
    a_form *form = createForm(className, arguments, nullptr, std::move(callerScope));
    if (!form)
        return std::nullopt;
    // The form may be deleted while it is shown; the guard is then null and the delete does
    // nothing.
    const QPointer<a_form> guard(form);
    execModal(form);
    delete guard.data();
    return publicVariables().rec_ker;
}

}  // namespace tav
