#pragma once
// The saved filters of the demo folder: filter files of the data-entry
// forms' filter dialog, so that a new user finds one to open ("Partnerek":
// the partners in Budapest).

#include "platform/core/io_result.h"

#include <QString>

namespace tav::demo {

//! Writes the demo's filter files into `folder`; a file already there is left as it is.
IoStatus writeDemoFilters(const QString &folder);

}  // namespace tav::demo
