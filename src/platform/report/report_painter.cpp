// Painting report pages, and the PDF and printer runs.

#include "platform/report/report_painter.h"

#include "platform/report/report_font.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

namespace tav {

namespace {

// Draws page primitives with QPainter, turning points into device units by a factor of resolution
// / 72. The PDF and printer runs share one pattern: set the layout of the first page, begin the
// painter, then for each further page set its layout before asking for a new page, and paint. That
// order matters because a layout applies to the page started after it.
int alignmentFlags(ReportAlign align)
{
    switch (align) {
    case ReportAlign::Right:
        return Qt::AlignRight;
    case ReportAlign::Center:
        return Qt::AlignHCenter;
    case ReportAlign::Left:
        break;
    }
    return Qt::AlignLeft;
}

// At 600 dots per inch the factor is 8.33, so 72 points become 600 dots.
QRectF scaled(const QRectF &rect, double k)
{
    return QRectF(rect.x() * k, rect.y() * k, rect.width() * k, rect.height() * k);
}

// Lines are at least one device unit wide: 0.5 pt on a 96 dpi screen would be 0.67 and becomes 1,
// while at 1200 dpi it is 8.33.
QPen pen(double width, double k)
{
    QPen pen(Qt::black);
    pen.setWidthF(std::max(width * k, 1.0));
    return pen;
}

}  // namespace

void paintReportPage(QPainter &painter, const ReportPage &page, double dotsPerPoint)
{
    const double k = dotsPerPoint;
    // Pen, brush, font and render hints all change below; the caller gets its own back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const ReportPrimitive &primitive : page.items) {
        if (const auto *text = std::get_if<ReportText>(&primitive)) {
            painter.setPen(Qt::black);
            // The font is not multiplied by the factor, since its point size already scales with
            // the device's resolution. Scaling the painter instead of the rectangles would enlarge
            // the text twice.
            painter.setFont(toQFont(text->font));
            const int flags = alignmentFlags(text->align) | Qt::AlignTop | (text->wrap ? Qt::TextWordWrap : Qt::TextSingleLine);
            painter.drawText(scaled(text->rect, k), flags, text->text);
        } else if (const auto *line = std::get_if<ReportLine>(&primitive)) {
            painter.setPen(pen(line->penWidth, k));
            painter.drawLine(line->from * k, line->to * k);
        } else if (const auto *box = std::get_if<ReportBox>(&primitive)) {
            painter.setPen(pen(box->penWidth, k));
            // Keeps a brush set by the caller from filling the box over what lies beneath it.
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(scaled(box->rect, k));
        } else if (const auto *picture = std::get_if<ReportPicture>(&primitive)) {
            painter.drawImage(scaled(picture->rect, k), picture->image);
        }
    }
    painter.restore();
}

void setReportPageLayout(QPagedPaintDevice &device, const ReportPage &page)
{
    const QSizeF size = page.size;
    const bool landscape = size.width() > size.height();
    // QPageLayout turns the sheet itself, so it needs the upright size: a page of 842 by 595 is
    // passed as 595 by 842 plus landscape.
    const QSizeF portrait = landscape ? size.transposed() : size;
    device.setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Point), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
}

IoStatus writeReportPdf(const ReportDocument &document, const QString &path, const ReportPageRange &range, const QString &title)
{
    const std::vector<int> pages = range.pagesOf(document);
    // Checked before the file is opened, so an empty range leaves the target alone.
    if (pages.empty())
        return noPagesInRange();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return IoStatus::failure(QStringLiteral("A fájl nem írható: %1 (%2)").arg(path, file.errorString()));
    {
        // The block ends the writer's life before the commit, so everything it writes has reached
        // the file by then. The painter is declared after the writer and is therefore destroyed
        // before it.
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Tavirka"));
        setReportPageLayout(writer, document.pages[std::size_t(pages.front())]);
        QPainter painter;
        if (!painter.begin(&writer))
            return IoStatus::failure(QStringLiteral("A PDF fájl nem készíthető el: %1").arg(path));
        bool first = true;
        for (const int index : pages) {
            const ReportPage &page = document.pages[std::size_t(index)];
            if (!first) {
                setReportPageLayout(writer, page);
                writer.newPage();
            }
            first = false;
            paintReportPage(painter, page, writer.resolution() / 72.0);
        }
        painter.end();
    }
    // Only this puts the new file in the target's place; the earlier returns drop the unfinished
    // one.
    if (!file.commit())
        return IoStatus::failure(QStringLiteral("A fájl nem írható: %1 (%2)").arg(path, file.errorString()));
    return IoStatus::success();
}

IoStatus printReport(const ReportDocument &document, QPrinter &printer, const ReportPrintOptions &options)
{
    const std::vector<int> pages = options.pages.pagesOf(document);
    if (pages.empty())
        return noPagesInRange();
    // Puts the origin at the corner of the paper instead of the printable area, as page
    // coordinates already include the margins.
    printer.setFullPage(true);
    // The loop below makes the copies; a count of 3 left on the printer as well would give 9.
    printer.setCopyCount(1);
    // A count of zero or less still prints one copy.
    for (int copy = 1; copy <= std::max(options.copies, 1); ++copy) {
        if (options.beforeCopy)
            options.beforeCopy(copy);
        setReportPageLayout(printer, document.pages[std::size_t(pages.front())]);
        // A painter for each copy, begun and ended inside the loop, is what makes each copy a
        // separate job. If a later one cannot start, the earlier copies have already been sent.
        QPainter painter;
        if (!painter.begin(&printer))
            return IoStatus::failure(QStringLiteral("A nyomtatás nem indítható: %1").arg(printer.printerName()));
        bool first = true;
        for (const int index : pages) {
            const ReportPage &page = document.pages[std::size_t(index)];
            if (!first) {
                setReportPageLayout(printer, page);
                printer.newPage();
            }
            first = false;
            paintReportPage(painter, page, printer.resolution() / 72.0);
        }
        painter.end();
    }
    return IoStatus::success();
}

}  // namespace tav
