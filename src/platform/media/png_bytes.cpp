/*
 * Encodes an image as PNG in memory, through a buffer writing into the returned array.
 */
#include "platform/media/png_bytes.h"

#include <QBuffer>

namespace tav {

QByteArray pngBytes(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

}  // namespace tav
