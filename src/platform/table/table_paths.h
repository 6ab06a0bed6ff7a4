#pragma once
// Names of the files that travel with a table file: `<stem>.fpt`,
// `<stem>.cdx`, `<stem>.tavidx` in the table's folder.

#include <QString>

namespace tav {

// The file `<stem of tablePath>.<extension>` beside the table. When a file of
// that name exists in another letter case (tables copied from Windows), that
// one; otherwise the name with the extension in the letter case of the
// table's own extension.
QString siblingPath(const QString &tablePath, const QString &extension);

}  // namespace tav
