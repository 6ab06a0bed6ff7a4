/*
 * Shows a document in a scrollable label, deciding between picture and text by whether its bytes
 * decode as an image; the name is only stored.
 */
#include "foundation/ole_bound_control.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>

namespace tav {

ole_bound_control::ole_bound_control(QWidget *parent) : QScrollArea(parent), view_(new QLabel(this))
{
    view_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Markup in a document stays visible as characters instead of being rendered.
    view_->setTextFormat(Qt::PlainText);
    setWidget(view_);
    setWidgetResizable(true);
    setFocusPolicy(Qt::StrongFocus);
    // load leaves visibility alone, so the owner must show the control.
    hide();
}

void ole_bound_control::load(const QByteArray &document, const QString &fnev)
{
    fnev_ = fnev;
    const QImage image = QImage::fromData(document);
    if (!image.isNull()) {
        view_->setPixmap(QPixmap::fromImage(image));
    } else {
        view_->setPixmap(QPixmap());
        view_->setText(QString::fromUtf8(document));
    }
}

QPixmap ole_bound_control::picture() const
{
    return view_->pixmap();
}

QString ole_bound_control::text() const
{
    return view_->text();
}

}  // namespace tav
