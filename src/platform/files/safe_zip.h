#pragma once
// Zip archives (module programs, report templates, update packages) read from
// files or from bytes the database holds, unpacked without ever writing
// outside the target folder.
//
// Extraction checks every entry before it writes anything: a name that is
// absolute, carries a drive letter or climbs out with '..' (with either
// separator), a symbolic-link entry, or a folder on the way that is a link,
// refuses the whole archive. Then all entries are read and checked (CRC), and
// only then written, each through a temporary file and a rename, so a broken
// archive leaves the folder as it was.
//
// Entry names in UTF-8 are taken as they are; other names are read as CP852,
// the DOS code page Hungarian Windows zip tools write.

#include "platform/core/io_result.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace tav {

struct ZipEntry {
    QString name;  // as stored, '/' separated; folders end in '/'
    qint64 size = 0;
    QDateTime modified;  // local time, invalid when the archive gives none
    bool executable = false;  // the archive records a Unix mode with a run bit
};

struct ZipExtractOptions {
    // File names (the last part of an entry name, letter case ignored) that
    // get the run bit whatever the archive says: programs packed on Windows
    // carry no Unix mode.
    QStringList forceExecutable;
};

struct ZipInput {
    QString name;  // entry name, '/' separated
    QByteArray bytes;
    QDateTime modified;  // stored to the even second (the zip time format)
    bool executable = false;
};

IoResult<QList<ZipEntry>> listZip(const QByteArray &archive);
IoResult<QList<ZipEntry>> listZipFile(const QString &path);

// Unpacks into `folder` (made when missing), overwriting files of the same
// name; gives the paths written.
IoResult<QStringList> extractZip(const QByteArray &archive, const QString &folder, const ZipExtractOptions &options = {});
IoResult<QStringList> extractZipFile(const QString &path, const QString &folder, const ZipExtractOptions &options = {});

IoResult<QByteArray> createZip(const QList<ZipInput> &files);
IoStatus createZipFile(const QString &path, const QList<ZipInput> &files);
// One file on disk as an entry named `entryName`, with its time and run bit.
IoResult<ZipInput> zipInputFromFile(const QString &path, const QString &entryName);

}  // namespace tav
