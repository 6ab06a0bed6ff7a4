#pragma once
// Paths and files the way the data names them: Windows paths with either
// separator ('Common\', 'dbf\tlt'), names found without regard to letter case
// ('STAT1.FRX' is 'stat1.frx' on disk), names from the database kept inside
// their folder, the user's private temporary folder, wildcard deletes and
// modification times.

#include "platform/core/io_result.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace tav {

// Backslashes become the native separator: 'dbf\tlt' -> 'dbf/tlt'.
QString nativePath(const QString &windowsPath);

// `relative` (either separator) below `folder`, each part spelt as it is on
// disk when a file or folder of that name exists in another letter case.
// Parts that exist nowhere keep the given spelling, so the result also names
// a file to create. Does not confine: '..' stays '..'; see safeFileName.
QString resolvePath(const QString &folder, const QString &relative);

// The file-name part of a value from the data, fit to join to a folder: the
// part after the last '/', '\' or ':', without surrounding blanks and without
// the trailing dots Windows drops. nullopt for '', '.', '..' and names with a
// zero character, which would name something other than a file in the folder.
std::optional<QString> safeFileName(const QString &value);

// What the system calls "the Windows temporary folder": a folder of this user
// only (mode 0700), under the runtime folder when the session has one,
// otherwise under the temporary folder; made on the first call.
IoResult<QString> privateTempFolder();
// The same below `base`; the folder is checked (a folder, ours, not a link)
// and its mode set to 0700.
IoResult<QString> privateTempFolderIn(const QString &base, const QString &name);

// Deletes the files of `folder` (not below it) whose name matches `pattern`
// ('*' and '?', letter case ignored: '_temp.*', '*.tmp'). Gives how many went;
// a file that will not go does not keep the others, and the error names
// every file that stayed.
IoResult<int> removeMatching(const QString &folder, const QString &pattern);

// Last modification in local time; nullopt when the file is missing.
std::optional<QDateTime> fileModified(const QString &path);
IoStatus setFileModified(const QString &path, const QDateTime &when);

}  // namespace tav
