#pragma once
// The report generator of the query builder: makes the template
// `report1.frx` of a list from the builder's work tables in a data scope,
//   `_kivmezo`  report columns: chosen ones have `pozjel` (letter order),
//               heading, width, gap, font, alignment, mask, group letter,
//               calculations, repeat and page flags;
//   `_lek`      title, orientation, date and time flags, conditions in words;
//   `def_rep`   fonts of the title ("TITLE"), date ("DATE") and headings ("HEADER");
// over the result `q1`. Title, date and headings stand on every page, group
// footers carry each column's `totaltype` (the page footer does when there
// are no groups), the summary "Összesen" and each `totaltype2`; the page
// footer "n. oldal". A row too wide for the page is narrowed to fit.

#include "platform/core/io_result.h"
#include "platform/report/report_design.h"

#include <QString>

namespace tav {

class DataScope;

// The design of report1 from the work tables of `scope`; fails when `_kivmezo`
// or `_lek` is not open there. `def_rep` may be missing (defaults then).
IoResult<ReportDesign> riport_design(DataScope &scope);
// Writes `report1.frx` into `folder` (whole or not at all).
IoStatus riport_gen(DataScope &scope, const QString &folder);
// Registers the generator as the special program "riport_gen", so that the
// builder's `run` reaches it: it writes into the current folder and tells
// the user what went wrong. False when the name was taken already.
bool registerRiportGen();

}  // namespace tav
