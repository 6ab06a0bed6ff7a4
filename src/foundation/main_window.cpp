#include "foundation/main_window.h"

#include "foundation/a_form.h"

#include <QEvent>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPointer>

namespace tav {

namespace {

// Ends a local event loop when the watched form hides.
class HideWatcher : public QObject {
public:
    explicit HideWatcher(QEventLoop &loop) : loop_(loop) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            loop_.quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop &loop_;
};

}  // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), mdi_(new QMdiArea(this))
{
    setCentralWidget(mdi_);
}

void MainWindow::setBackgroundPicture(const QString &path)
{
    const QPixmap picture(path);
    if (!picture.isNull())
        mdi_->setBackground(QBrush(picture));
}

void MainWindow::openForm(a_form *form)
{
    form->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow *window = mdi_->addSubWindow(form);
    window->show();
}

void MainWindow::runModal(a_form *form)
{
    QPointer<a_form> guarded(form);
    form->setParent(this, Qt::Dialog);
    form->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    HideWatcher watcher(loop);
    form->installEventFilter(&watcher);
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form->show();
    if (guarded && guarded->isVisible())
        loop.exec();
    if (guarded) {
        guarded->removeEventFilter(&watcher);
        guarded->deleteLater();
    }
}

}  // namespace tav
