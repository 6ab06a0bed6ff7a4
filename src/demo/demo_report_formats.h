#pragma once
// The default report formats of the demo working folder: `def_rep.dbf` with
// the title, date, column heading and field lines the query builder gives
// every new query. The launcher copies it into each module folder.

#include "platform/core/io_result.h"

#include <QString>

namespace tav::demo {

//! Writes `def_rep.dbf` into `folder` when it is not there (a user's changes stay).
IoStatus writeReportFormats(const QString &folder);

}  // namespace tav::demo
