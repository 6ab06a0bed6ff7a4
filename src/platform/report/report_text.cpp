// Plain-text pages on a character grid.

#include "platform/report/report_text.h"

#include "platform/core/atomic_file.h"
#include "platform/core/codepage.h"

#include <algorithm>
#include <cmath>

namespace tav {

namespace {

// Rounds to the nearest cell and stops at 0: 100 points at 7.2 to the column are 13.9, so column
// 14, and an item starting left of the page lands in column 0.
int cell(double points, double step) { return std::max(0, int(std::lround(points / step))); }

// `text` cut or padded to `width` characters as `align` places it.
QString fitted(const QString &text, int width, ReportAlign align)
{
    // Cutting first keeps `pad` from going negative.
    const QString cut = text.left(width);
    const int pad = width - int(cut.size());
    switch (align) {
    case ReportAlign::Right:
        return QString(pad, QLatin1Char(' ')) + cut;
    // An odd blank goes to the right: a pad of 5 puts 2 before the text and 3 after it.
    case ReportAlign::Center:
        return QString(pad / 2, QLatin1Char(' ')) + cut + QString(pad - pad / 2, QLatin1Char(' '));
    case ReportAlign::Left:
        break;
    }
    return cut + QString(pad, QLatin1Char(' '));
}

// Words of `text` into lines of at most `width` characters; a longer word is cut.
QStringList wrapped(const QString &text, int width)
{
    QStringList lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString &word : QString(paragraph).remove(QLatin1Char('\r')).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // The 1 counts the joining blank: at width 10, two words of five letters need 11 and
            // go on separate lines.
            if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
                lines << line;
                line.clear();
            }
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
            // Takes full-width pieces off an overlong word; the rest stays in `line` and later
            // words may join it. `width` must be at least 1, or this loop would never shorten the
            // line.
            while (line.size() > width) {
                lines << line.left(width);
                line = line.mid(width);
            }
        }
        // Added even when empty, so a blank paragraph keeps its row.
        lines << line;
    }
    return lines;
}

void put(QStringList &grid, int row, int column, const QString &text)
{
    while (grid.size() <= row)
        grid << QString();
    QString &line = grid[row];
    // The line must reach the end of the new text before the replace, which then overwrites cell
    // for cell. A later item's padding blanks therefore cover what an earlier one put there.
    if (line.size() < column + text.size())
        line = line.leftJustified(column + int(text.size()), QLatin1Char(' '));
    line.replace(column, text.size(), text);
}

}  // namespace

QStringList reportPageTextLines(const ReportPage &page)
{
    QStringList grid;
    for (const ReportPrimitive &primitive : page.items) {
        const auto *text = std::get_if<ReportText>(&primitive);
        if (!text)
            continue;
        const int column = cell(text->rect.left(), kTextColumnPoints);
        const int width = std::max(1, cell(text->rect.width(), kTextColumnPoints));
        const int row = cell(text->rect.top(), kTextLinePoints);
        const QString flat = QString(text->text).replace(QLatin1Char('\t'), QLatin1Char(' '));
        const QStringList lines = text->wrap ? wrapped(flat, width) : QStringList{QString(flat).replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'))};
        for (int i = 0; i < lines.size(); ++i)
            put(grid, row + i, column, fitted(lines[i], width, text->align));
    }
    // The blanks go first, because a row of nothing but padding counts as empty only after that.
    for (QString &line : grid)
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
    while (!grid.isEmpty() && grid.back().isEmpty())
        grid.removeLast();
    return grid;
}

QByteArray reportTextBytes(const ReportDocument &document, const ReportPageRange &range, qsizetype *replaced)
{
    QString out;
    for (const int index : range.pagesOf(document)) {
        for (const QString &line : reportPageTextLines(document.pages[std::size_t(index)]))
            out += line + QStringLiteral("\r\n");
        // Added for a page without text too, so the page count holds.
        out += QLatin1Char('\f');
    }
    return toCodePage(out, CodePage::Cp1250, replaced);
}

IoStatus writeReportText(const ReportDocument &document, const QString &path, const ReportPageRange &range)
{
    // Checked before any writing, so an empty range leaves an existing file as it was.
    if (range.pagesOf(document).empty())
        return noPagesInRange();
    return writeFileAtomically(path, reportTextBytes(document, range));
}

}  // namespace tav
