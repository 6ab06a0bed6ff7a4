#pragma once
// The splash video of the demo working folder, drawn here frame by frame: a
// dark ground with a light bar that fills up and a dot that runs along it.
// Drawn with shapes only, so that a program without a window system makes it.

#include "platform/core/io_result.h"

#include <QByteArray>

namespace tav::demo {

//! Images\keszvan.avi of the demo folder: a 320 x 240 Motion-JPEG AVI of 3 seconds.
IoResult<QByteArray> demoSplashVideo();

}  // namespace tav::demo
