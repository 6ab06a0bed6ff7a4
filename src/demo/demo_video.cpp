/*
 * Paints 24 frames, encodes each as JPEG and packs them into one AVI held in memory; a frame that
 * cannot be encoded ends the run with an error.
 */
#include "demo/demo_video.h"

#include "platform/media/mjpeg_avi.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace tav::demo {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
// Frames per second; 24 frames at this rate last 3 seconds.
constexpr int kRate = 8;
constexpr int kFrames = 24;

QImage frame(int number)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor(0x10, 0x18, 0x20));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x5b, 0x9b, 0xd5));
    painter.drawRoundedRect(QRect(60, 70, 200, 70), 12, 12);
    // Counting from number + 1 fills all 180 pixels in the last frame: frame 0 gives 7, frame 11
    // gives 90, frame 23 gives 180. Dividing first would give 0 until that last frame.
    const int filled = 180 * (number + 1) / kFrames;
    painter.fillRect(QRect(70, 170, 180, 10), QColor(0x2a, 0x3a, 0x4a));
    painter.fillRect(QRect(70, 170, filled, 10), QColor(0xe8, 0xee, 0xf4));
    painter.setBrush(QColor(0xf4, 0xb4, 0x00));
    painter.drawEllipse(QPoint(70 + filled, 175), 8, 8);
    return image;
}

}  // namespace

IoResult<QByteArray> demoSplashVideo()
{
    MjpegVideo video{kWidth, kHeight, kRate, {}};
    for (int i = 0; i < kFrames; ++i) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        if (!frame(i).save(&buffer, "JPEG", 85))
            return IoResult<QByteArray>::failure(QStringLiteral("A bemutató videó képkockája nem készíthető el."));
        video.frames.append(jpeg);
    }
    return mjpegAvi(video);
}

}  // namespace tav::demo
