#pragma once
// Report fonts as Qt fonts, and text measured in points. A Windows family
// name ("Arial", "Times New Roman") is left to fontconfig, which maps it to
// its metric-compatible face (Liberation), so widths match the original's.

#include "platform/report/report_design.h"

#include <QFont>
#include <QString>

namespace tav {

QFont toQFont(const ReportFont &font);
//! Height in points of `text` wrapped into `width` points.
double wrappedTextHeight(const ReportFont &font, double width, const QString &text);
//! Width in points of `text` on one line.
double textWidth(const ReportFont &font, const QString &text);

}  // namespace tav
