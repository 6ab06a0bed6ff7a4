/*
 * Builds a complete Motion-JPEG AVI in memory from ready JPEG frames, which are copied in without
 * being decoded. RiffWriter opens each chunk with an empty size and fills it in on close, so
 * chunks must be closed innermost first. The frame chunks are written before the index, and their
 * positions are noted on the way because the index repeats them.
 */
#include "platform/media/mjpeg_avi.h"

#include "platform/core/byte_order.h"

namespace tav {

namespace {

// Equal numbers with separate meanings: the first is a flag of the file header, the second of an
// index entry.
constexpr quint32 kHasIndex = 0x10;
constexpr quint32 kKeyFrame = 0x10;

// Chunks are remembered by offset, not by pointer, because the buffer may move as it grows.
class RiffWriter {
public:
    // The array type admits only four-character literals; the terminating zero is not written.
    void word(const char (&fourcc)[5]) { out_.append(fourcc, 4); }
    void u32(quint32 v) { put(v, 4); }
    void u16(quint16 v) { put(v, 2); }
    // Starts a chunk (or a list with its type); returns where its size goes.
    qsizetype open(const char (&fourcc)[5])
    {
        word(fourcc);
        const qsizetype at = out_.size();
        u32(0);
        return at;
    }
    qsizetype openList(const char (&type)[5])
    {
        const qsizetype at = open("LIST");
        word(type);
        return at;
    }
    // Writes the chunk's size and pads it to an even length.
    void close(qsizetype sizeAt)
    {
        // The size leaves out its own four bytes and the padding: a 5-byte frame records 5 and
        // takes 6. An enclosing list, closed later, does count that padding.
        bytes::putLe(out_.data() + sizeAt, quint64(out_.size() - sizeAt - 4), 4);
        if (out_.size() % 2)
            out_.append('\0');
    }
    void append(const QByteArray &b) { out_.append(b); }
    qsizetype size() const { return out_.size(); }
    QByteArray take() { return std::move(out_); }

private:
    void put(quint64 v, int count)
    {
        const qsizetype at = out_.size();
        out_.resize(at + count);
        bytes::putLe(out_.data() + at, v, count);
    }

    QByteArray out_;
};

}  // namespace

IoResult<QByteArray> mjpegAvi(const MjpegVideo &video)
{
    // Also keeps the division by the rate below from dividing by zero.
    if (video.frames.isEmpty() || video.width <= 0 || video.height <= 0 || video.framesPerSecond <= 0)
        return IoResult<QByteArray>::failure(QStringLiteral("A videónak nincs képkockája vagy mérete."));
    const auto frames = quint32(video.frames.size());
    quint32 largest = 0;
    for (const QByteArray &f : video.frames)
        largest = std::max(largest, quint32(f.size()));
    const auto w = quint32(video.width);
    const auto h = quint32(video.height);
    const auto fps = quint32(video.framesPerSecond);

    RiffWriter riff;
    const qsizetype file = riff.open("RIFF");
    riff.word("AVI ");
    const qsizetype hdrl = riff.openList("hdrl");
    const qsizetype avih = riff.open("avih");
    // At 10 frames per second this gives 100000 microseconds. The division drops fractions (30
    // gives 33333), while the stream header keeps the exact rate.
    for (quint32 v : {1000000 / fps, largest * fps, 0u, kHasIndex, frames, 0u, 1u, largest, w, h, 0u, 0u, 0u, 0u})
        riff.u32(v);
    riff.close(avih);
    const qsizetype strl = riff.openList("strl");
    const qsizetype strh = riff.open("strh");
    riff.word("vids");
    riff.word("MJPG");
    // The second zero fills both 16-bit fields, priority and language.
    for (quint32 v : {0u, 0u, 0u, 1u, fps, 0u, frames, largest, 0xFFFFFFFFu, 0u})
        riff.u32(v);  // flags, priority+language, initial frames, scale, rate, start, length, buffer, quality, sample size
    for (quint16 v : {quint16(0), quint16(0), quint16(w), quint16(h)})
        riff.u16(v);
    riff.close(strh);
    const qsizetype strf = riff.open("strf");
    // The header's own length: the fields from here to the last zero add up to 40 bytes.
    riff.u32(40);
    riff.u32(w);
    riff.u32(h);
    riff.u16(1);
    riff.u16(24);
    riff.word("MJPG");
    for (quint32 v : {w * h * 3, 0u, 0u, 0u, 0u})
        riff.u32(v);
    riff.close(strf);
    riff.close(strl);
    riff.close(hdrl);

    const qsizetype movi = riff.openList("movi");
    // openList() returns where the size stands; the type word follows four bytes later.
    const qsizetype moviWord = movi + 4;
    QList<quint32> offsets;
    for (const QByteArray &frame : video.frames) {
        // Taken before the chunk opens, so it points at its "00dc". The first frame gets 4; after
        // a 5-byte frame the second gets 4 + 8 + 6 = 18.
        offsets.append(quint32(riff.size() - moviWord));
        const qsizetype chunk = riff.open("00dc");
        riff.append(frame);
        riff.close(chunk);
    }
    riff.close(movi);
    const qsizetype index = riff.open("idx1");
    for (qsizetype i = 0; i < video.frames.size(); ++i) {
        riff.word("00dc");
        riff.u32(kKeyFrame);
        riff.u32(offsets[i]);
        // The length without padding, the same number as in the frame's own chunk.
        riff.u32(quint32(video.frames[i].size()));
    }
    riff.close(index);
    riff.close(file);
    return riff.take();
}

}  // namespace tav
