/*
 * Maps Windows-style paths to files on disk and does small file jobs: cleaning names, a private
 * temporary folder, deleting by pattern, and file times. resolvePath goes through nativePath and
 * then looks up each part's real spelling, one folder at a time. privateTempFolder picks the place
 * once and leaves creation and checks to privateTempFolderIn.
 */
#include "platform/core/file_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tav {
namespace {

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// The entry of `folder` named `name` in any letter case: the exact one when
// it exists, else the first in name order, else `name` itself.
QString spellingOnDisk(const QString &folder, const QString &name)
{
    // An exact match saves listing the folder. "." and ".." are returned as they are, since the
    // listing leaves them out.
    if (name == u"." || name == u".." || QFileInfo::exists(folder + u'/' + name))
        return name;
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Sorting makes the choice repeatable when several spellings exist: for "tav3.ini", "TAV3.INI"
    // is taken before "Tav3.ini" because capitals sort first.
    entries.sort();
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    return name;
}

}  // namespace

QString nativePath(const QString &windowsPath)
{
    QString p = windowsPath;
    p.replace(u'\\', u'/');
    return QDir::toNativeSeparators(p);
}

QString resolvePath(const QString &folder, const QString &relative)
{
    QString path = folder;
    // Each part is looked up in the path resolved so far, so a folder's spelling is settled before
    // its content is searched. Empty parts are skipped, so a leading separator does not restart at
    // the root. An empty `folder` means the current one, without putting "./" in front.
    for (const QString &part : nativePath(relative).split(u'/', Qt::SkipEmptyParts))
        path = (path.isEmpty() || path.endsWith(u'/') ? path : path + u'/') + spellingOnDisk(path.isEmpty() ? "." : path, part);
    return path;
}

std::optional<QString> safeFileName(const QString &value)
{
    QString name = value;
    // Without any separator all three searches give -1, and the whole value is kept.
    // "C:\temp\lista.txt. " becomes "lista.txt"; ".." loses both dots and gives nullopt.
    const qsizetype cut = std::max({name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'), name.lastIndexOf(u':')});
    name = name.mid(cut + 1).trimmed();
    while (name.endsWith(u'.') || name.endsWith(u' '))
        name.chop(1);
    if (name.isEmpty() || name.contains(QChar(0)))
        return std::nullopt;
    return name;
}

IoResult<QString> privateTempFolderIn(const QString &base, const QString &name)
{
    const QString path = QDir(base).filePath(name);
    const QByteArray native = QFile::encodeName(path);
    // An existing entry is no error yet; the checks below decide whether it can be used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return IoResult<QString>::failure(
            QStringLiteral("Nem tudom létrehozni az ideiglenes mappát: %1 (%2)").arg(path, systemError(errno)));
    // Whatever stood there already must be our own folder, not a link to one.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    // Owner and mode are handled through the open descriptor, so they concern the same folder even
    // if the name is replaced meanwhile. An own folder with a wider mode is narrowed to 0700.
    const bool ours = fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && ::fchmod(fd, 0700) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!ours)
        return IoResult<QString>::failure(
            QStringLiteral("Az ideiglenes mappa nem a felhasználóé vagy nem mappa: %1").arg(path));
    return path;
}

IoResult<QString> privateTempFolder()
{
    // Worked out once per process: later calls get the same result, a failure included, even if
    // the environment has changed.
    static const IoResult<QString> folder = [] {
        if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
            return privateTempFolderIn(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), "tavirka");
        // The shared temporary folder: a name per user, so no one else's folder is taken for ours.
        return privateTempFolderIn(QDir::tempPath(), QStringLiteral("tavirka-%1").arg(::geteuid()));
    }();
    return folder;
}

IoResult<int> removeMatching(const QString &folder, const QString &pattern)
{
    // The pattern is matched against bare names in `folder`, so one with a separator is refused.
    if (pattern.isEmpty() || pattern.contains(u'/') || pattern.contains(u'\\'))
        return IoResult<int>::failure(QStringLiteral("Érvénytelen fájlnév-minta: %1").arg(pattern));
    // The expression must match the whole name: "*.tmp" takes "A.TMP" but not "a.tmp.bak".
    const QRegularExpression matcher(QRegularExpression::wildcardToRegularExpression(pattern), QRegularExpression::CaseInsensitiveOption);
    int removed = 0;
    QStringList kept;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!matcher.match(name).hasMatch())
            continue;
        // One file that cannot go does not keep the others.
        if (QFile::remove(dir.filePath(name)))
            ++removed;
        else
            kept << dir.filePath(name);
    }
    // A failure lists the files that stayed; others may have been deleted by then, and their
    // number is not reported.
    if (!kept.isEmpty())
        return IoResult<int>::failure(QStringLiteral("Nem tudom törölni: %1").arg(kept.join(QStringLiteral(", "))));
    return removed;
}

std::optional<QDateTime> fileModified(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    return info.lastModified().toLocalTime();
}

IoStatus setFileModified(const QString &path, const QDateTime &when)
{
    const qint64 ms = when.toMSecsSinceEpoch();
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    // Seconds are rounded down so that the nanoseconds stay positive: -1 ms gives -1 s and
    // 999000000 ns.
    times[1].tv_sec = time_t(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
    times[1].tv_nsec = long(((ms % 1000) + 1000) % 1000) * 1000000L;
    // With flags 0 a symbolic link is followed, and the file it points to gets the time.
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
        return IoStatus::failure(QStringLiteral("Nem tudom beállítani a(z) %1 fájl idejét (%2)").arg(path, systemError(errno)));
    return IoStatus::success();
}

}  // namespace tav
