#include "foundation/output_entry.h"

#include "foundation/a_form.h"
#include "foundation/class_registry.h"
#include "foundation/utility.h"
#include "platform/rows/data_scope.h"

#include <QEvent>
#include <QEventLoop>
#include <QPointer>

namespace tav {

namespace {

// Ends a local event loop when the watched form is hidden (closed) or goes away.
class CloseWatcher : public QObject {
public:
    explicit CloseWatcher(QEventLoop &loop) : loop_(loop) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A minimised window gets a hide event too, but stays visible.
        if (event->type() == QEvent::Hide && !static_cast<QWidget *>(watched)->isVisible())
            loop_.quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop &loop_;
};

// Shows `form` as a modal dialog and returns when it has closed; the form is deleted.
void showModal(a_form *form)
{
    QPointer<a_form> guarded(form);
    QEventLoop loop;
    CloseWatcher watcher(loop);
    form->installEventFilter(&watcher);
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    if (guarded && guarded->isVisible())
        loop.exec();
    if (guarded) {
        guarded->removeEventFilter(&watcher);
        delete guarded.data();
    }
}

}  // namespace

QVariantList outputArguments(const QVariantList &given)
{
    QVariantList args = given.mid(0, 4);
    if (args.isEmpty())
        return {QString(), output_kind::GridView, output_destination::Screen, false};
    const QVariantList defaults{QString(), output_kind::Report, output_destination::Screen, false};
    while (args.size() < defaults.size())
        args.append(defaults[args.size()]);
    return args;
}

bool Output(const QVariantList &given, std::shared_ptr<DataScope> scope)
{
    static const QString kClass = QStringLiteral("output");
    if (!ClassRegistry::instance().contains(kClass)) {
        messagebox2(QStringLiteral("A kimeneti párbeszédablak (output) ebben a változatban még nem érhető el!"));
        return false;
    }
    const QVariantList args = outputArguments(given);
    a_form *form = createForm(kClass, args, nullptr, scope ? std::move(scope) : DataScope::global());
    if (!form)
        return false;
    // Started at once, the dialog has done its work while it was created.
    if (args[3].toBool()) {
        delete form;
        return false;
    }
    showModal(form);
    return true;
}

bool dosnyom(const QString &p1, int p2)
{
    const QVariantList args{p1, p2};
    a_form *form = nullptr;
    for (int attempt = 0; attempt < 3 && !form; ++attempt)
        form = createForm(QStringLiteral("outputdos"), args);
    if (form)
        showModal(form);
    return true;
}

}  // namespace tav
