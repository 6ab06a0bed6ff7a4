// Report fonts and text measures.

#include "platform/report/report_font.h"

#include <QFontMetricsF>
#include <QImage>

namespace tav {

namespace {

// A device of 72 dots per inch, so that font metrics come out in points.
const QImage &pointDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return device;
}

}  // namespace

QFont toQFont(const ReportFont &font)
{
    QFont qfont(font.family);
    qfont.setPointSizeF(font.size);
    qfont.setBold(font.bold);
    qfont.setItalic(font.italic);
    qfont.setUnderline(font.underline);
    qfont.setStrikeOut(font.strikeOut);
    return qfont;
}

double wrappedTextHeight(const ReportFont &font, double width, const QString &text)
{
    const QFontMetricsF metrics(toQFont(font), &pointDevice());
    if (text.isEmpty())
        return metrics.height();
    return metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height();
}

double textWidth(const ReportFont &font, const QString &text)
{
    return QFontMetricsF(toQFont(font), &pointDevice()).horizontalAdvance(text);
}

}  // namespace tav
