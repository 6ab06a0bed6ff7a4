#include "platform/core/atomic_file.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tav {
namespace {

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

IoStatus failure(const QString &what, const QString &path, int err)
{
    return IoStatus::failure(QStringLiteral("%1: %2 (%3)").arg(what, path, systemError(err)));
}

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

}  // namespace

IoStatus writeFileAtomically(const QString &path, const QByteArray &bytes, const AtomicWriteOptions &options)
{
    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());

    int mode = options.mode;
    struct stat old {};
    if (mode < 0 && ::lstat(target.constData(), &old) == 0 && S_ISREG(old.st_mode))
        mode = int(old.st_mode & 07777);

    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "/." + QFile::encodeName(info.fileName()) + '.'
            + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST)
            return failure(QStringLiteral("Nem tudom létrehozni az ideiglenes fájlt"), QFile::decodeName(temp), errno);
    }
    if (fd < 0)
        return failure(QStringLiteral("Nem tudom létrehozni az ideiglenes fájlt"), QFile::decodeName(temp), EEXIST);

    auto abandon = [&](const QString &what, int err) {
        ::close(fd);
        ::unlink(temp.constData());
        return failure(what, path, err);
    };
    if (!writeAll(fd, bytes))
        return abandon(QStringLiteral("Nem tudom írni a fájlt"), errno);
    if (mode >= 0 && ::fchmod(fd, mode_t(mode)) != 0)
        return abandon(QStringLiteral("Nem tudom beállítani a fájl jogait"), errno);
    if (::fsync(fd) != 0)
        return abandon(QStringLiteral("Nem tudom lemezre írni a fájlt"), errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return failure(QStringLiteral("Nem tudom írni a fájlt"), path, err);
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return failure(QStringLiteral("Nem tudom átnevezni az ideiglenes fájlt"), path, err);
    }
    syncFolder(folder);
    return IoStatus::success();
}

}  // namespace tav
