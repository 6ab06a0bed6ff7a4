#pragma once
// The painter renderer: pages of a report document drawn with QPainter on
// any device (screen preview, printer, PDF, images), and the PDF and printer
// runs built on it.

#include "platform/core/io_result.h"
#include "platform/report/report_document.h"

#include <QString>
#include <functional>

class QPainter;
class QPagedPaintDevice;
class QPrinter;

namespace tav {

// Draws `page` with its top-left corner at the painter's origin, at
// `dotsPerPoint` device units per point. Fonts take their size from the
// device's resolution, which must be 72 * dotsPerPoint.
void paintReportPage(QPainter &painter, const ReportPage &page, double dotsPerPoint);

// Sets the page size and orientation of `device` to those of `page`, with no margins.
void setReportPageLayout(QPagedPaintDevice &device, const ReportPage &page);

// The pages in `range` as a PDF file at `path` (text kept as text). The file
// is written beside the target and renamed over it; on failure nothing is
// left and the reason comes back.
IoStatus writeReportPdf(const ReportDocument &document, const QString &path, const ReportPageRange &range = {},
                        const QString &title = {});

struct ReportPrintOptions {
    ReportPageRange pages;
    int copies = 1;
    //! Called before each copy's run (numbered from 1); may be empty.
    std::function<void(int copy)> beforeCopy;
};

// Prints: each copy is a run of its own (a job per copy), the pages of the
// range in order. Fails when the printer cannot start or the range is empty.
IoStatus printReport(const ReportDocument &document, QPrinter &printer, const ReportPrintOptions &options = {});

}  // namespace tav
