#pragma once
// Files that other programs read (tav3.ini, cache copies, traces, unpacked
// files) are replaced whole: the bytes go to a temporary file beside the
// target, are flushed to disk, and the temporary is renamed over the target.
// A reader sees the old file or the new one, never half of one, and a crash
// leaves the old file in place.
//
// A temporary is private from its first byte (mode 0600 until it takes its
// final mode just before the rename) and locked by its writer while it
// lives, so the next writer of the folder can tell one that a killed writer
// left behind from one still being written, and removes it.

#include "platform/core/io_result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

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

// One file being written beside its target. Deleted, unless committed,
// when it goes.
class PendingFile {
public:
    static IoResult<std::shared_ptr<PendingFile>> create(const QString &target, const AtomicWriteOptions &options = {});
    ~PendingFile();
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;

    // Writes the whole content and flushes it to disk.
    IoStatus write(const QByteArray &bytes);
    IoStatus setModified(const QDateTime &when);
    // Gives the file its final mode and renames it over the target. The lock
    // stays until the object goes, so a pair of files can be committed one
    // after the other while both count as being written.
    IoStatus commit();
    const QString &target() const { return target_; }
    QString temporaryPath() const;

private:
    PendingFile(QString target, QByteArray temporary, int fd, int mode);
    QString target_;
    QByteArray temporary_;
    int fd_;
    int mode_;
    bool committed_ = false;
};

// Removes the temporaries of `folder` whose writers are gone (killed before
// their rename). Gives how many went.
int removeAbandonedTemporaries(const QString &folder);

// For tests: called at the named points of the writers, and of a reader of a
// table pair (a test stops its child process there, or looks at the files). Empty: nothing is called.
enum class WriteStep {
    TemporaryFilled,  //!< a temporary holds its bytes, not yet renamed
    PairFilled,       //!< a table and its memo file are both written as temporaries
    PairTableGone,    //!< the old table file is gone, its memo file not yet replaced
    PairMemoIn,       //!< the new memo file is in, the new table not yet
    TableOpenedForReading,  //!< a reader has a table file open, its memo file not yet
};
using WriteStepHook = std::function<void(WriteStep step, const QString &file)>;
void setWriteStepHook(WriteStepHook hook);
void reachWriteStep(WriteStep step, const QString &file);

}  // namespace tav
