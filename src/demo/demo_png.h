#pragma once
// The demo's pictures are drawn in code and stored as PNG bytes.

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace tav::demo {

inline QByteArray pngBytes(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

}  // namespace tav::demo
