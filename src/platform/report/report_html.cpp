// Report pages as one HTML file.

#include "platform/report/report_html.h"

#include "platform/core/atomic_file.h"
#include "platform/media/png_bytes.h"

namespace tav {

namespace {

// Turns each primitive of a page into one absolutely placed HTML element. writeReportHtml checks
// the page range, then reportHtmlBytes walks the chosen pages, picks the element by the
// primitive's type and appends it to a single string. The style helpers return fragments that end
// in a semicolon, or nothing, so they can be joined freely inside one style attribute. Lengths
// carry two decimals and a dot as decimal mark whatever the system locale, as CSS needs.
QString pt(double v) { return QString::number(v, 'f', 2) + QStringLiteral("pt"); }

QString place(const QRectF &r)
{
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4;").arg(pt(r.left()), pt(r.top()), pt(r.width()), pt(r.height()));
}

QString fontCss(const ReportFont &font)
{
    // The name sits in single quotes inside a double-quoted style attribute, so either quote in it
    // would end the string or the attribute early.
    QString family = font.family;
    family.remove(QLatin1Char('\'')).remove(QLatin1Char('"')).remove(QLatin1Char(';')).remove(QLatin1Char('<'));
    QString css = QStringLiteral("font-family:'%1';font-size:%2;").arg(family, pt(font.size));
    if (font.bold)
        css += QStringLiteral("font-weight:bold;");
    if (font.italic)
        css += QStringLiteral("font-style:italic;");
    // Both decorations must share one property, since a second text-decoration would replace the
    // first. With both set the value is "underline line-through".
    if (font.underline || font.strikeOut)
        css += QStringLiteral("text-decoration:%1%2;")
                   .arg(font.underline ? QStringLiteral("underline") : QString(),
                        font.strikeOut ? (font.underline ? QStringLiteral(" line-through") : QStringLiteral("line-through")) : QString());
    return css;
}

const char *alignCss(ReportAlign align)
{
    switch (align) {
    case ReportAlign::Right:
        return "text-align:right;";
    case ReportAlign::Center:
        return "text-align:center;";
    // Left adds no rule and leaves the text to the browser's default alignment.
    case ReportAlign::Left:
        break;
    }
    return "";
}

QString pngData(const QImage &image)
{
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pngBytes(image).toBase64());
}

}  // namespace

QByteArray reportHtmlBytes(const ReportDocument &document, const ReportPageRange &range)
{
    // Plain text keeps its blanks and is clipped to its box; wrapped text keeps its blanks too but
    // may break at the box's width.
    QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Riport</title>\n<style>\n"
        "body{margin:0;background:#888}\n"
        ".page{position:relative;overflow:hidden;background:#fff;margin:0 auto 12pt auto}\n"
        ".page div,.page img{position:absolute;margin:0;padding:0;box-sizing:border-box}\n"
        ".t{white-space:pre;overflow:hidden}\n.w{white-space:pre-wrap}\n"
        "@media print{body{background:none}.page{margin:0;page-break-after:always}.page:last-child{page-break-after:auto}}\n"
        "</style></head><body>\n");
    for (const int index : range.pagesOf(document)) {
        const ReportPage &page = document.pages[std::size_t(index)];
        html += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n").arg(pt(page.size.width()), pt(page.size.height()));
        for (const ReportPrimitive &primitive : page.items) {
            if (const auto *text = std::get_if<ReportText>(&primitive)) {
                // The values go into one arg call, which fills the places in a single pass.
                // Chained calls would also replace a "%1" that happens to occur in the report's
                // text.
                html += QStringLiteral("<div class=\"%1\" style=\"%2%3%4\">%5</div>\n")
                            .arg(text->wrap ? QStringLiteral("w") : QStringLiteral("t"), place(text->rect), fontCss(text->font),
                                 QLatin1String(alignCss(text->align)), text->text.toHtmlEscaped());
            } else if (const auto *line = std::get_if<ReportLine>(&primitive)) {
                // A line becomes a box with one border. Normalizing makes width and height
                // positive when the line runs up or to the left, and the longer side then decides:
                // 200 by 0 pt gives a top border, 0 by 50 pt a left one.
                const QRectF r = QRectF(line->from, line->to).normalized();
                const bool vertical = r.width() < r.height();
                html += QStringLiteral("<div style=\"%1border-%2:%3 solid #000\"></div>\n")
                            .arg(place(vertical ? QRectF(r.left(), r.top(), 0, r.height()) : QRectF(r.left(), r.top(), r.width(), 0)),
                                 vertical ? QStringLiteral("left") : QStringLiteral("top"), pt(line->penWidth));
            } else if (const auto *box = std::get_if<ReportBox>(&primitive)) {
                html += QStringLiteral("<div style=\"%1border:%2 solid #000\"></div>\n").arg(place(box->rect), pt(box->penWidth));
            } else if (const auto *picture = std::get_if<ReportPicture>(&primitive)) {
                html += QStringLiteral("<img alt=\"\" style=\"%1\" src=\"%2\">\n").arg(place(picture->rect), pngData(picture->image));
            }
        }
        html += QStringLiteral("</div>\n");
    }
    html += QStringLiteral("</body></html>\n");
    return html.toUtf8();
}

IoStatus writeReportHtml(const ReportDocument &document, const QString &path, const ReportPageRange &range)
{
    // Tested before writing, so an empty range leaves an existing file at the path untouched.
    if (range.pagesOf(document).empty())
        return noPagesInRange();
    return writeFileAtomically(path, reportHtmlBytes(document, range));
}

}  // namespace tav
