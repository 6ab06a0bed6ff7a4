#include "foundation/main_window.h"

#include "foundation/form_windows.h"

#include <QMdiArea>
#include <QPixmap>

namespace tav {

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), mdi_(new QMdiArea(this))
{
    setCentralWidget(mdi_);
    setFormArea(mdi_);
}

void MainWindow::setBackgroundPicture(const QString &path)
{
    const QPixmap picture(path);
    if (!picture.isNull())
        mdi_->setBackground(QBrush(picture));
}

}  // namespace tav
