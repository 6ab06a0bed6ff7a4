#pragma once
// The TIFF renderer: every page painted by the painter renderer at 200 dots
// per inch in 8-bit grey and written with libtiff as one multi-page file (a
// directory per page, LZW, resolution tags). Qt's own writer makes a file
// per page only.

#include "platform/core/io_result.h"
#include "platform/report/report_document.h"

#include <QImage>

namespace tav {

inline constexpr int kReportTiffDpi = 200;

//! One page painted on a white grey-scale image at `dpi`.
QImage paintReportPageImage(const ReportPage &page, int dpi = kReportTiffDpi);
IoStatus writeReportTiff(const ReportDocument &document, const QString &path, const ReportPageRange &range = {});

}  // namespace tav
