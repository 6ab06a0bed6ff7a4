/*
 * Builds a short video from three single-coloured JPEG pictures and reads the resulting AVI bytes
 * back the way a player would. The test checks the outer size and the header fields, then goes
 * from the index at the end of the file to each frame chunk and decodes it. The second test gives
 * input from which no video can be made and expects a refusal.
 */
#include "platform/media/mjpeg_avi.h"

#include "platform/core/byte_order.h"
#include "qt_app.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

using namespace tav;

namespace {

QByteArray jpeg(const QColor &colour, int w, int h)
{
    // A picture of one colour, so that a frame can later be recognised by its centre pixel.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return out;
}

// The chunk `fourcc` searched from `from`; -1 when there is none.
qsizetype find(const QByteArray &file, const char *fourcc, qsizetype from = 0)
{
    return file.indexOf(QByteArray(fourcc, 4), from);
}

TEST(MjpegAvi, FramesAreFoundThroughTheIndexAndDecodeAsPictures)
{
    test::qtApp();
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue};
    MjpegVideo video{64, 48, 8, {}};
    for (const QColor &c : colours)
        video.frames.append(jpeg(c, 64, 48));
    video.frames[1].append('\0');  // an odd length is padded in the file
    const IoResult<QByteArray> made = mjpegAvi(video);
    ASSERT_TRUE(made.ok()) << made.error().toStdString();
    const QByteArray &file = made.value();

    ASSERT_TRUE(file.startsWith("RIFF"));
    EXPECT_EQ(file.mid(8, 4), QByteArray("AVI "));
    // The RIFF size leaves out the first 8 bytes, the letters and the size itself.
    EXPECT_EQ(bytes::le32(file.constData() + 4), quint32(file.size() - 8));
    const qsizetype avih = find(file, "avih");
    ASSERT_GT(avih, 0);
    // Skips the chunk's letters and size, so the offsets below count from the first header field.
    // 8 frames a second give 1000000 / 8 = 125000.
    const char *header = file.constData() + avih + 8;
    EXPECT_EQ(bytes::le32(header), 125000u);  // microseconds per frame
    EXPECT_EQ(bytes::le32(header + 16), 3u);  // frames
    EXPECT_EQ(bytes::le32(header + 32), 64u);
    EXPECT_EQ(bytes::le32(header + 36), 48u);
    EXPECT_EQ(file.mid(find(file, "strh") + 8, 8), QByteArray("vidsMJPG"));

    const qsizetype movi = find(file, "movi");
    const qsizetype index = find(file, "idx1", movi);
    ASSERT_GT(movi, 0);
    ASSERT_GT(index, movi);
    // An index entry has 16 bytes: chunk letters, flags, offset and length, four bytes each.
    EXPECT_EQ(bytes::le32(file.constData() + index + 4), 16u * 3);
    for (int i = 0; i < 3; ++i) {
        const char *entry = file.constData() + index + 8 + 16 * i;
        EXPECT_EQ(QByteArray(entry, 4), QByteArray("00dc"));
        EXPECT_EQ(bytes::le32(entry + 4), 0x10u);
        // Offsets count from the letters "movi", not from the start of the file: an offset of 4 is
        // the chunk right behind them.
        const qsizetype chunk = movi + bytes::le32(entry + 8);
        const quint32 length = bytes::le32(entry + 12);
        EXPECT_EQ(file.mid(chunk, 4), QByteArray("00dc")) << i;
        EXPECT_EQ(bytes::le32(file.constData() + chunk + 4), length);
        // Chunks start at even positions, which would fail after an odd frame without its padding
        // byte.
        EXPECT_EQ(chunk % 2, 0) << i;
        QImage picture;
        ASSERT_TRUE(picture.loadFromData(file.mid(chunk + 8, length), "JPEG")) << i;
        EXPECT_EQ(picture.size(), QSize(64, 48));
        // JPEG is lossy, so colours are compared with a tolerance.
        const QColor centre = picture.pixelColor(32, 24);
        EXPECT_NEAR(centre.red(), colours[i].red(), 16) << i;
        EXPECT_NEAR(centre.blue(), colours[i].blue(), 16) << i;
    }
}

TEST(MjpegAvi, AVideoWithoutFramesOrSizeIsRefused)
{
    const QByteArray frame("\xff\xd8\xff\xd9", 4);
    // In turn: no frames, a width of 0, and a rate of 0, which would leave no frame duration to
    // compute.
    for (const MjpegVideo &v : {MjpegVideo{64, 48, 8, {}}, MjpegVideo{0, 48, 8, {frame}}, MjpegVideo{64, 48, 0, {frame}}})
        EXPECT_FALSE(mjpegAvi(v).ok());
}

}  // namespace
