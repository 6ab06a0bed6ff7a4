#pragma once
// Where the index tags of a local table are defined, and building them in
// memory when the table opens.
//
// A table that came from outside may have a compound index `<stem>.cdx`; its
// tag directory is read (cdx_reader.h). Tables this system creates keep their
// tag definitions in a side file of their own, `<stem>.tavidx`, a UTF-8 text
// that no other program takes for an index:
//
//   tavidx 1
//   <name> TAB <flags> TAB <key expression> TAB <FOR expression>
//
// one line per tag in tag order; flags are letters: D descending, U unique,
// C candidate. Backslash, tab and line breaks in the texts are written as
// \\, \t, \n, \r.

#include "platform/core/io_result.h"
#include "platform/table/stored_tag.h"

#include <QString>
#include <QStringList>

namespace tav {

class RowStore;

// The compound index and side file that belong to the table file `tablePath`
// (same folder and stem, found without regard to letter case).
QString cdxPathFor(const QString &tablePath);
QString tagFilePathFor(const QString &tablePath);

QByteArray encodeTagFile(const StoredTags &tags);
IoResult<StoredTags> decodeTagFile(const QByteArray &bytes);

// Writes the side file of `tablePath` (replacing it whole); no tags removes it.
IoStatus writeTagFile(const QString &tablePath, const StoredTags &tags);
// The tag definitions of `tablePath`: from its .cdx when the table's header
// says it has one and the file is there, else from its side file, else none.
IoResult<StoredTags> readTableTags(const QString &tablePath, bool hasCompoundIndex);
// Deletes the .cdx and the side file of `tablePath` (those that exist).
IoStatus removeIndexFiles(const QString &tablePath);

// The definitions of the tags `store` has, for writeTagFile().
StoredTags storedTagsOf(const RowStore &store);
// Builds `tags` on `store`; a tag whose expressions cannot be compiled or
// whose candidate key repeats is left out and named in the result.
QStringList buildTags(RowStore &store, const StoredTags &tags);

}  // namespace tav
