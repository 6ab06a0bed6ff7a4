#pragma once
// The HTML renderer: one self-contained UTF-8 file. Each page is a block of
// the page's size with its items placed absolutely in points, fonts and
// styles as CSS, pictures embedded as PNG data, all text escaped, and a page
// break between pages for printing from a browser.

#include "platform/core/io_result.h"
#include "platform/report/report_document.h"

#include <QByteArray>

namespace tav {

QByteArray reportHtmlBytes(const ReportDocument &document, const ReportPageRange &range = {});
IoStatus writeReportHtml(const ReportDocument &document, const QString &path, const ReportPageRange &range = {});

}  // namespace tav
