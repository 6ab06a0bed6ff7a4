/*
 * Replaces a file whole by filling a locked temporary in the target's own folder and renaming it
 * over the target. writeFileAtomically shows the required order: clear leftovers, create, write,
 * commit; whatever ends before the commit is undone by the destructor of PendingFile. The lock
 * taken in create is what removeAbandonedTemporaries tests to tell a living writer from a dead
 * one. The step hook is one setting for the whole process.
 */
#include "platform/core/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tav {
namespace {

constexpr int kPrivateMode = 0600;
const char kTemporaryEnding[] = ".tmp";

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

IoStatus failure(const QString &what, const QString &path, int err)
{
    return IoStatus::failure(QStringLiteral("%1: %2 (%3)").arg(what, path, systemError(err)));
}

// write may take fewer bytes than offered, so the loop goes on from where it stopped, and a call
// interrupted by a signal is repeated. On false, errno still holds the cause for the caller's
// message.
bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Makes the rename itself durable; failure here only weakens crash safety.
void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A lock of the open file itself (not of the process), so that another
// descriptor of this same program is refused too.
bool lockFile(int fd, bool wait)
{
    // The zeroed start and length cover the whole file however much it grows, and locks of this
    // kind need the zero process id too. A write lock also needs a descriptor open for writing,
    // which is why both callers open with O_RDWR.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0;
}

// The mode a new file gets: 0666 less the umask, read without changing it.
int newFileMode()
{
    // umask() can report the mask only by setting another one, which would affect other threads
    // for a moment. A mask of 022 gives 0666 & ~022 = 0644, which is also the fallback when the
    // line cannot be read.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const int mask = line.mid(6).trimmed().toInt(&ok, 8);
                if (ok)
                    return 0666 & ~mask;
            }
        }
    }
    return 0644;
}

WriteStepHook &stepHook()
{
    static WriteStepHook hook;
    return hook;
}

}  // namespace

void setWriteStepHook(WriteStepHook hook)
{
    stepHook() = std::move(hook);
}

void reachWriteStep(WriteStep step, const QString &file)
{
    // Calling an empty std::function would throw, so an unset hook is skipped.
    if (stepHook())
        stepHook()(step, file);
}

PendingFile::PendingFile(QString target, QByteArray temporary, int fd, int mode)
    : target_(std::move(target)), temporary_(std::move(temporary)), fd_(fd), mode_(mode)
{
}

PendingFile::~PendingFile()
{
    // After a commit the temporary name is gone and must not be unlinked. Closing comes last
    // because it releases the lock, which thus holds until the name has been removed.
    if (!committed_)
        ::unlink(temporary_.constData());
    ::close(fd_);
}

QString PendingFile::temporaryPath() const
{
    return QFile::decodeName(temporary_);
}

IoResult<std::shared_ptr<PendingFile>> PendingFile::create(const QString &target, const AtomicWriteOptions &options)
{
    using Result = IoResult<std::shared_ptr<PendingFile>>;
    const QFileInfo info(target);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    int mode = options.mode;
    struct stat old {};
    // lstat looks at a link itself, not at what it points to; a link is no regular file, so its
    // replacement gets the mode of a new file.
    if (mode < 0)
        mode = ::lstat(QFile::encodeName(info.absoluteFilePath()).constData(), &old) == 0 && S_ISREG(old.st_mode)
                   ? int(old.st_mode & 07777)
                   : newFileMode();

    QByteArray temp;
    int fd = -1;
    // Only a name already taken leads to another attempt; other errors end the search at once. A
    // target "tav3.ini" gives a name like ".tav3.ini.1x9k2f.tmp", whose leading dot and ending are
    // what removeAbandonedTemporaries looks for.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "/." + QFile::encodeName(info.fileName()) + '.'
            + QByteArray::number(QRandomGenerator::global()->generate(), 36) + kTemporaryEnding;
        fd = ::open(temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kPrivateMode);
        if (fd < 0 && errno != EEXIST)
            return Result::failure(failure(QStringLiteral("Nem tudom létrehozni az ideiglenes fájlt"), QFile::decodeName(temp), errno).error());
    }
    if (fd < 0)
        return Result::failure(failure(QStringLiteral("Nem tudom létrehozni az ideiglenes fájlt"), QFile::decodeName(temp), EEXIST).error());
    // Nobody else has the new file yet: the lock is ours at once.
    lockFile(fd, true);
    // The constructor is private, so std::make_shared could not call it. From here on the object
    // owns both the descriptor and the temporary.
    return std::shared_ptr<PendingFile>(new PendingFile(info.absoluteFilePath(), temp, fd, mode));
}

IoStatus PendingFile::write(const QByteArray &bytes)
{
    // Writing continues at the descriptor's position, so a second call would add to the content
    // rather than replace it.
    if (!writeAll(fd_, bytes))
        return failure(QStringLiteral("Nem tudom írni a fájlt"), target_, errno);
    reachWriteStep(WriteStep::TemporaryFilled, temporaryPath());
    if (::fsync(fd_) != 0)
        return failure(QStringLiteral("Nem tudom lemezre írni a fájlt"), target_, errno);
    return IoStatus::success();
}

IoStatus PendingFile::setModified(const QDateTime &when)
{
    // Call this after write, since writing sets the modification time again. The access time is
    // left alone.
    const qint64 ms = when.toMSecsSinceEpoch();
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    // Rounds down for times before 1970, as the nanoseconds must not be negative: -1500 ms gives
    // -2 s and 500000000 ns.
    times[1].tv_sec = time_t(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
    times[1].tv_nsec = long(((ms % 1000) + 1000) % 1000) * 1000000L;
    if (::futimens(fd_, times) != 0)
        return failure(QStringLiteral("Nem tudom beállítani a fájl idejét"), target_, errno);
    return IoStatus::success();
}

IoStatus PendingFile::commit()
{
    // The mode is set before the rename, so the target never shows up with the temporary's 0600.
    if (::fchmod(fd_, mode_t(mode_)) != 0)
        return failure(QStringLiteral("Nem tudom beállítani a fájl jogait"), target_, errno);
    if (::rename(temporary_.constData(), QFile::encodeName(target_).constData()) != 0)
        return failure(QStringLiteral("Nem tudom átnevezni az ideiglenes fájlt"), target_, errno);
    committed_ = true;
    syncFolder(QFile::encodeName(QFileInfo(target_).absolutePath()));
    return IoStatus::success();
}

int removeAbandonedTemporaries(const QString &folder)
{
    const QDir dir(folder);
    int removed = 0;
    const QStringList names =
        dir.entryList({QStringLiteral(".*") + QLatin1String(kTemporaryEnding)}, QDir::Files | QDir::Hidden | QDir::System);
    // A file that vanishes or cannot be opened is passed over. O_NOFOLLOW refuses links, and the
    // lock is tried without waiting, so a busy writer does not hold up the sweep.
    for (const QString &name : names) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        // A temporary whose writer lives is locked; one we can lock has none.
        if (lockFile(fd, false) && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

IoStatus writeFileAtomically(const QString &path, const QByteArray &bytes, const AtomicWriteOptions &options)
{
    removeAbandonedTemporaries(QFileInfo(path).absolutePath());
    IoResult<std::shared_ptr<PendingFile>> file = PendingFile::create(path, options);
    if (!file)
        return IoStatus::failure(file.error());
    // Returning early drops the last reference to the file, and its destructor removes the
    // temporary; the target has not been touched yet.
    if (IoStatus written = file.value()->write(bytes); !written)
        return written;
    return file.value()->commit();
}

}  // namespace tav
