/*
 * Replaces a table file and its memo file by filling temporaries first and renaming them into
 * place afterwards. With a memo, both temporaries are complete before the old table is removed,
 * and the new table is committed last, so its name stands for a finished pair.
 */
#include "platform/table/table_pair.h"

#include "platform/core/atomic_file.h"
#include "platform/table/table_paths.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tav {
namespace {

IoStatus removeFile(const QString &path)
{
    // A file that is not there counts as removed, as when the table is written for the first time
    // or had no memo file.
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT)
        return IoStatus::success();
    return IoStatus::failure(QStringLiteral("A(z) %1 fájl nem törölhető (%2)")
                                 .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
}

}  // namespace

IoStatus replaceTablePair(const QString &path, const QByteArray &table, const std::optional<QByteArray> &memo,
                          const std::optional<QDateTime> &modified)
{
    removeAbandonedTemporaries(QFileInfo(path).absolutePath());
    const QString memoPath = siblingPath(path, QStringLiteral("fpt"));

    IoResult<std::shared_ptr<PendingFile>> newTable = PendingFile::create(path);
    if (!newTable)
        return IoStatus::failure(newTable.error());
    if (IoStatus written = newTable.value()->write(table); !written)
        return written;
    if (modified)
        if (IoStatus dated = newTable.value()->setModified(*modified); !dated)
            return dated;
    if (!memo) {
        if (IoStatus in = newTable.value()->commit(); !in)
            return in;
        // The new table has no memo fields: it never reads the old memo file.
        return removeFile(memoPath);
    }

    IoResult<std::shared_ptr<PendingFile>> newMemo = PendingFile::create(memoPath);
    if (!newMemo)
        return IoStatus::failure(newMemo.error());
    if (IoStatus written = newMemo.value()->write(*memo); !written)
        return written;
    // Up to here just temporaries were written, so an error return leaves the old pair in place.
    // Removing the table below is the point of no return.
    reachWriteStep(WriteStep::PairFilled, path);
    if (IoStatus gone = removeFile(path); !gone)
        return gone;
    reachWriteStep(WriteStep::PairTableGone, path);
    if (IoStatus in = newMemo.value()->commit(); !in)
        return in;
    reachWriteStep(WriteStep::PairMemoIn, path);
    // If this commit fails, the folder has the new memo file and no table file.
    return newTable.value()->commit();
}

}  // namespace tav
