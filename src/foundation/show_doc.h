#pragma once
// Shows the documents attached to a record: the files of a document (SQL
// table `docsor`) each opened with the program associated with it, after the
// document's security group (`docfej`, `DOCSECGR`, `DOCSECSR`) has let the
// logged-in user in.
//
// A document's files are written under the last part of their stored name
// into the user's private temporary folder, never into the working folder
// where a name could land on the system's own files. The security check
// refuses whenever it cannot tell: a failed read, a document without a
// header row, a group that no longer exists.

#include "platform/rows/data_scope.h"

#include <functional>

namespace tav {

// Shows the files of document `docidm`, one after the other: the user
// presses OK on "Nyomj a következő dokumentum megtekintéséhez!" between
// them. The result sets `res`, `docsec`, `docsecSr` and the work set `dok`
// (the last document's row: `fgen`, `fnev`, `uj`) stay open in `scope`.
// A file stored as an embedded object is not opened by a program: it goes
// to `showInPlace` (its bytes and file name) when one is given.
using DocumentInPlace = std::function<void(const QByteArray &document, const QString &fnev)>;
void show_doc(DataScope &scope, qint64 docidm, const DocumentInPlace &showInPlace = {});
// The same in the global data scope.
void show_doc(qint64 docidm);

}  // namespace tav
