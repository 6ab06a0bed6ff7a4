#pragma once
// The word-processor renderer: an RTF document (word processors open RTF by
// its content, so it may carry a `.doc` name). The items of one line of a
// page form a paragraph with tab stops at their places (right and centred
// stops for such alignment), with their fonts and styles; pictures go in as
// PNG, pages are separated by page breaks, the paper is the template's size
// and orientation with a left margin of 12 mm, and letters outside ASCII are
// Unicode escapes.

#include "platform/core/io_result.h"
#include "platform/report/report_document.h"

#include <QByteArray>

namespace tav {

QByteArray reportRtfBytes(const ReportDocument &document, const ReportPageRange &range = {});
IoStatus writeReportRtf(const ReportDocument &document, const QString &path, const ReportPageRange &range = {});

}  // namespace tav
