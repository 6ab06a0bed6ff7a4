#pragma once
// The program's current printer and the printer runs on it. The current
// printer is the program's own choice, kept while the program runs; the
// system's default printer is never changed.

#include "platform/core/io_result.h"
#include "platform/report/report_painter.h"

#include <QString>
#include <functional>

class QPrinter;

namespace tav {

struct ReportDocument;

//! The printer the user chose last, else the system's default printer.
QString currentPrinter();
//! Makes `name` the current printer ('' returns to the system's default);
//! returns the earlier choice.
QString setCurrentPrinter(const QString &name);
//! The choice itself, '' while none was made.
QString chosenPrinter();
//! Whether the system has a printer of that name.
bool printerKnown(const QString &name);

//! Prints `document` on the printer `name` ('' the system default), each
//! copy a run of its own.
IoStatus printReportOn(const ReportDocument &document, const QString &name, const ReportPrintOptions &options = {});

//! Where no printer can run (a test machine), every printer run goes
//! through `redirect` before each copy, which may point the printer at a PDF
//! file. Returns the earlier redirect; an empty one ends it.
using PrinterRedirect = std::function<void(QPrinter &printer, int copy)>;
PrinterRedirect setPrinterRedirect(PrinterRedirect redirect);

}  // namespace tav
