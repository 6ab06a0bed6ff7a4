#pragma once
// Pictures leave the program as PNG bytes: in reports, charts and demo data.

#include <QByteArray>
#include <QImage>

namespace tav {

QByteArray pngBytes(const QImage &image);

}  // namespace tav
