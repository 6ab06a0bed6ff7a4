#pragma once
// A table file and its memo file replaced as a pair. Two renames cannot be
// one step, so the old table file goes first: after a kill at any moment the
// folder holds the old pair, the new pair, or no table file (which a cache
// reader takes as a copy to read again), never a table with another
// generation's memo file.

#include "platform/core/io_result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace tav {

// Writes `table` over the table file `path` and `memo` over its memo file
// (no memo: an old memo file goes), the table dated `modified` when given.
// Temporaries that killed writers left in the folder go first. On failure
// the old pair stays as long as nothing was renamed yet.
IoStatus replaceTablePair(const QString &path, const QByteArray &table, const std::optional<QByteArray> &memo,
                          const std::optional<QDateTime> &modified = {});

}  // namespace tav
