#pragma once
// The demo's report templates and the files its list printer and file chooser
// work on: `partner` (a partner list with the firm's logo), `stat1` (a chart
// of the chart form) and `minta` (the sample a new module folder gets), each
// zipped into the stored reports `ebriport`; the text list `demo.lst`, the
// printer control file `printers.mem` and the yearly turnover tables
// `forg2024.dbf` and `forg2025.dbf` in the demo folder.

#include "platform/core/io_result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tav::demo {

//! The templates' names, as `ebriport.riportnev` holds them.
QStringList demoReportNames();
//! The zip archive of template `name`: `<name>.frx` and the pictures it shows.
IoResult<QByteArray> demoReportArchive(const QString &name);
//! Stores every demo template's archive in `ebriport` of the database file.
IoStatus addDemoReports(const QString &database);

//! A text list as the module programs' list generator writes them: code page
//! 852, bold and condensed print codes, a marker "   n.oldal" heading each of
//! its `pages` pages and a form feed ending each.
QByteArray demoTextList(int pages);
//! Writes into `folder` what is missing of minta.frx, demo.lst,
//! printers.mem, forg2024.dbf and forg2025.dbf.
IoStatus writeDemoFiles(const QString &folder);

}  // namespace tav::demo
