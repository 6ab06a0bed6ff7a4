#pragma once
// A laid-out report: pages of placed primitives (text, lines, boxes,
// pictures) in points from the page's top-left corner. The layout makes it
// once; every renderer (preview, printer, PDF, TIFF, HTML, text, document)
// draws from it, so all outputs of one run show the same pages.

#include "platform/core/io_result.h"
#include "platform/report/report_design.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <variant>
#include <vector>

namespace tav {

struct ReportText {
    QRectF rect;
    QString text;
    ReportFont font;
    ReportAlign align = ReportAlign::Left;
    bool wrap = false;  //!< lines break inside the width (a stretched item)
};

struct ReportLine {
    QPointF from;
    QPointF to;
    double penWidth = 0.5;
};

struct ReportBox {
    QRectF rect;
    double penWidth = 0.5;
};

struct ReportPicture {
    QRectF rect;
    QImage image;
};

using ReportPrimitive = std::variant<ReportText, ReportLine, ReportBox, ReportPicture>;

struct ReportPage {
    QSizeF size;  //!< points, orientation applied
    int number = 1;  //!< the page number printed on it (groups may restart it)
    std::vector<ReportPrimitive> items;  //!< in the order they were placed
    //! The texts in placing order.
    QStringList texts() const;
};

struct ReportDocument {
    std::vector<ReportPage> pages;
    bool landscape = false;
    int pageCount() const { return int(pages.size()); }
};

// Pages from..to, counted from 1; to 0 means the last page.
struct ReportPageRange {
    int from = 1;
    int to = 0;
    //! Indexes (from 0) of the pages of `document` in the range; empty when none.
    std::vector<int> pagesOf(const ReportDocument &document) const;
};

//! What a renderer answers for a range with no page of the document in it.
IoStatus noPagesInRange();

}  // namespace tav
