#pragma once
// The file renderers of the page document, chosen by key: "pdf", "tiff",
// "html", "text" and "doc" (RTF). Each writes the pages of a range into one
// file, through a temporary file beside the target that is renamed over it,
// so a failure leaves no partial file and comes back with its reason.

#include "platform/core/io_result.h"
#include "platform/report/report_document.h"

#include <QString>
#include <QStringList>

namespace tav {

using ReportFileRenderer = IoStatus (*)(const ReportDocument &document, const QString &path, const ReportPageRange &range);

//! The renderer of `key` (letter case ignored), nullptr when there is none.
ReportFileRenderer reportFileRenderer(const QString &key);
//! Every key, in a fixed order.
QStringList reportFileRendererKeys();

}  // namespace tav
