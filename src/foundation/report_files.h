#pragma once
// Report templates and saved queries that a form needs but does not find in
// the working folder come from the database through the local cache: the
// built-in ones as a zip archive in `Common\ebriport_` (`riportnev`, `frx`),
// the users' own as the two files of a template in `Common\uriport_`
// (`uriportnev`, `frx`, `frt`).

#include "platform/rows/data_scope.h"

#include <QString>

namespace tav {

// Writes the file `report_file` ('STAT1.FRX', 'lekerd.alk') into the working
// folder from the cache and returns whether it is there afterwards. Names
// compare in upper case with their trailing blanks dropped. An archive is
// unpacked whole into the working folder, files that were not there before
// included, older copies replaced; an archive with an entry that would land
// outside the folder is refused and none of it is written. Every failure
// tells the user why. The cache tables are closed again and the current work
// area is kept.
bool riport_down_load(DataScope &scope, const QString &report_file);
// The same in the global data scope.
bool riport_down_load(const QString &report_file);

}  // namespace tav
