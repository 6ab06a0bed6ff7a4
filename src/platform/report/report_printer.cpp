/*
 * Holds the program's printer choice and an optional redirect in function-local statics, and
 * prints documents on a named printer. A run builds its own QPrinter, puts the redirect in front
 * of the caller's beforeCopy hook and leaves the printing to printReport. The stored choice is not
 * consulted there, so callers pass currentPrinter() themselves.
 */
#include "platform/report/report_printer.h"

#include "platform/report/report_document.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <utility>

namespace tav {

namespace {

QString &choice()
{
    static QString name;
    return name;
}

PrinterRedirect &redirection()
{
    static PrinterRedirect redirect;
    return redirect;
}

}  // namespace

QString currentPrinter()
{
    return choice().isEmpty() ? QPrinterInfo::defaultPrinterName() : choice();
}

QString setCurrentPrinter(const QString &name)
{
    return std::exchange(choice(), name);
}

QString chosenPrinter()
{
    return choice();
}

bool printerKnown(const QString &name)
{
    return !name.isEmpty() && QPrinterInfo::availablePrinterNames().contains(name);
}

IoStatus printReportOn(const ReportDocument &document, const QString &name, const ReportPrintOptions &options)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!name.isEmpty())
        printer.setPrinterName(name);
    ReportPrintOptions runs = options;
    // The hook captures a copy of the redirect, so replacing it during a run affects only later
    // runs.
    if (const PrinterRedirect redirect = redirection())
        runs.beforeCopy = [&printer, redirect, before = options.beforeCopy](int copy) {
            redirect(printer, copy);
            if (before)
                before(copy);
        };
    return printReport(document, printer, runs);
}

PrinterRedirect setPrinterRedirect(PrinterRedirect redirect)
{
    return std::exchange(redirection(), std::move(redirect));
}

}  // namespace tav
