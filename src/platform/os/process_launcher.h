#pragma once
// Starting programs and opening files with the program associated with them,
// both without waiting. The association follows the freedesktop.org rules:
// the file's MIME type (and its parent types), the default applications of
// the mimeapps.list files, then the applications that declare the type, and
// the Exec line of the chosen desktop entry. Entries that are hidden or run
// in a terminal are passed over.

#include "platform/core/io_result.h"

#include <QString>
#include <QStringList>

namespace tav {

// Starts `program` (a path, or a name found on PATH) with `arguments`, each
// passed as it is (no shell), in `workingFolder` (empty: the current folder),
// and returns at once. Fails, saying why, when the program could not be started.
IoStatus startDetached(const QString &program, const QStringList &arguments, const QString &workingFolder = {});

// The full path of the program associated with `file`; '' when there is none.
QString associatedProgram(const QString &file);

// Opens `file` with its associated program without waiting. Fails when the
// file is missing, no program is associated with it or the program cannot start.
IoStatus openWithAssociatedProgram(const QString &file);

}  // namespace tav
