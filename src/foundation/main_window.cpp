/*
 * Sets up the document area, registers it as the place for forms and swaps its background.
 */
#include "foundation/main_window.h"

#include "foundation/form_windows.h"

#include <QMdiArea>
#include <QPixmap>

namespace tav {

// plain_ copies the brush through mdi_, so mdi_ must stay declared before it.
MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), mdi_(new QMdiArea(this)), plain_(mdi_->background())
{
    setCentralWidget(mdi_);
    setFormArea(mdi_);
}

bool MainWindow::setBackgroundPicture(const QString &path)
{
    const QPixmap picture(path);
    if (!picture.isNull())
        mdi_->setBackground(QBrush(picture));
    return !picture.isNull();
}

void MainWindow::setPlainBackground()
{
    mdi_->setBackground(plain_);
}

}  // namespace tav
