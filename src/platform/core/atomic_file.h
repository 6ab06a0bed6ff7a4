#pragma once
// Files that other programs read (tav3.ini, cache copies, traces, unpacked
// files) are replaced whole: the bytes go to a temporary file beside the
// target, are flushed to disk, and the temporary is renamed over the target.
// A reader sees the old file or the new one, never half of one, and a crash
// leaves the old file in place.

#include "platform/core/io_result.h"

#include <QByteArray>
#include <QString>

namespace tav {

struct AtomicWriteOptions {
    // Permission bits of the new file (e.g. 0600). -1: keep the mode of the
    // file being replaced, or for a new file 0666 less the umask.
    int mode = -1;
};

// Writes `bytes` as the whole content of `path`. A symbolic link at `path` is
// replaced by the file, never written through. On failure the old file is
// untouched and no temporary is left behind.
IoStatus writeFileAtomically(const QString &path, const QByteArray &bytes, const AtomicWriteOptions &options = {});

}  // namespace tav
