#pragma once
// The plain-text renderer: each page on a character printer's grid of 10
// characters and 6 lines to the inch, so columns stay aligned in any viewer.
// An item lands at the column and line of its top-left corner, cut to its
// width in characters and aligned inside it; a wrapped item takes the lines
// below as its text needs. Lines, boxes and pictures are left out. Lines end
// in CR LF without trailing blanks, each page ends with a form feed, and the
// text is in code page 1250 (a character outside it becomes '?').

#include "platform/core/io_result.h"
#include "platform/report/report_document.h"

#include <QByteArray>
#include <QStringList>

namespace tav {

inline constexpr double kTextColumnPoints = 7.2;  // 72 / 10
inline constexpr double kTextLinePoints = 12.0;   // 72 / 6

//! One page as grid lines (trailing blanks dropped, empty lines at the end left out).
QStringList reportPageTextLines(const ReportPage &page);
//! The bytes of the pages in `range`; `replaced` (when given) counts characters outside 1250.
QByteArray reportTextBytes(const ReportDocument &document, const ReportPageRange &range, qsizetype *replaced = nullptr);
IoStatus writeReportText(const ReportDocument &document, const QString &path, const ReportPageRange &range = {});

}  // namespace tav
