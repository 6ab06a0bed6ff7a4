#include "foundation/folder_guard.h"

#include "platform/table/table_lock.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tav {

FolderGuard::~FolderGuard()
{
    release();
}

FolderGuard::Outcome FolderGuard::take(const QString &lockFile)
{
    release();
    error_.clear();
    const QByteArray path = QFile::encodeName(lockFile);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error_ = QStringLiteral("A zárolófájl nem nyitható meg: %1 (%2)").arg(lockFile, QString::fromLocal8Bit(std::strerror(errno)));
        return Outcome::Failed;
    }
    // The whole file (length 0), with the table files' open-file-description
    // locks: a second guard of this process conflicts just as another program does.
    const LockOutcome outcome = lockRange(fd, 0, 0, true);
    if (outcome == LockOutcome::Locked) {
        fd_ = fd;
        return Outcome::Taken;
    }
    const int err = errno;
    ::close(fd);
    if (outcome == LockOutcome::Busy)
        return Outcome::Held;
    error_ = QStringLiteral("A zárolófájl nem zárolható: %1 (%2)").arg(lockFile, QString::fromLocal8Bit(std::strerror(err)));
    return Outcome::Failed;
}

void FolderGuard::release()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

}  // namespace tav
