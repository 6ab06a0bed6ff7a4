#pragma once
// A video file of our own making: Motion-JPEG frames in an AVI (RIFF)
// container, the plainest form the usual players and the GStreamer plugins
// (avidemux, jpegdec) play. One video stream, every frame a key frame, no sound.
//
// Layout written (every number little-endian; every chunk padded to an even size):
//
//   OFFSET  SIZE  DESCRIPTION
//   0       4     "RIFF", then the size of what follows, then "AVI "
//   12      4     "LIST" hdrl: "avih" (56 bytes: microseconds per frame, max
//                 bytes per second, padding 0, flags 0x10 has-index, frames,
//                 initial frames 0, streams 1, buffer size, width, height, 4 x 0),
//                 then "LIST" strl: "strh" (56 bytes: "vids", "MJPG", flags 0,
//                 priority 0, language 0, initial frames 0, scale 1, rate = frames
//                 per second, start 0, length = frames, buffer size, quality -1,
//                 sample size 0, frame rectangle 0,0,width,height as 16-bit
//                 numbers) and "strf" (a 40-byte BITMAPINFOHEADER: 40, width,
//                 height, planes 1, 24 bits, "MJPG", width*height*3, 0, 0, 0, 0)
//   ...     4     "LIST" movi: one "00dc" chunk per frame holding its JPEG bytes
//   ...     4     "idx1": per frame "00dc", flags 0x10 key frame, the chunk's
//                 offset from the "movi" word, the JPEG's length

#include "platform/core/io_result.h"

#include <QByteArray>
#include <QList>

namespace tav {

struct MjpegVideo {
    int width = 0;
    int height = 0;
    int framesPerSecond = 10;
    QList<QByteArray> frames;  //!< JPEG files, one per frame
};

// The AVI file of `video`; fails when it has no frames, no size or no rate.
IoResult<QByteArray> mjpegAvi(const MjpegVideo &video);

}  // namespace tav
