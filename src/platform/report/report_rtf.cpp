// Report pages as an RTF document.

#include "platform/report/report_rtf.h"

#include "platform/core/atomic_file.h"
#include "platform/core/codepage.h"
#include "platform/media/png_bytes.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <map>

namespace tav {

namespace {

// 12 mm at 72 points per 25.4 mm, about 34.02 points or 680 twips.
constexpr double kLeftMarginPoints = 12.0 * 72.0 / 25.4;

// RTF measures in twips, 20 to a point: 12.5 points give 250.
int twips(double points) { return int(std::lround(points * 20)); }

// Text as RTF: control characters escaped, everything beyond ASCII as \uN\'xx.
QByteArray escaped(const QString &text)
{
    QByteArray out;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t' || u == '\n' || u == '\r') {
            // A raw line break means nothing to an RTF reader, and a tab would jump to the next
            // tab stop and shift the rest of the line.
            out += ' ';
        } else if (u < 0x20) {
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            // The fallback in hex (the code page's byte), which readers take more
            // reliably than a bare character after the control word.
            const QByteArray fallback = toCodePage(QString(ch), CodePage::Cp1250);
            out += "\\u" + QByteArray::number(qint16(u)) + "\\'" + fallback.toHex();
        }
    }
    return out;
}

// The pointers lead into the page's items, so a Line must not outlive the page.
struct Line {
    double top = 0;
    double bottom = 0;
    std::vector<const ReportText *> texts;
    std::vector<const ReportPicture *> pictures;
};

class RtfWriter {
public:
    QByteArray write(const ReportDocument &document, const ReportPageRange &range)
    {
        const std::vector<int> pages = range.pagesOf(document);
        // The body is built before the header, because run() fills fonts_ on the way and the font
        // table must list every font used.
        QByteArray body;
        bool first = true;
        for (const int index : pages) {
            if (!first)
                body += "\\page\n";
            first = false;
            body += page(document.pages[std::size_t(index)]);
        }
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1250\\deff0\\uc1\n{\\fonttbl";
        // The number after \f is the position in fonts_, the same one fontIndex() gave to the
        // runs.
        for (int i = 0; i < fonts_.size(); ++i)
            out += "{\\f" + QByteArray::number(i) + "\\fnil " + escaped(fonts_[i]) + ";}";
        out += "}\n";
        if (!pages.empty()) {
            // The first page of the range sets the paper for the whole document. With no pages,
            // front() would be invalid, hence the check.
            const QSizeF size = document.pages[std::size_t(pages.front())].size;
            out += "\\paperw" + QByteArray::number(twips(size.width())) + "\\paperh" + QByteArray::number(twips(size.height()));
            out += "\\margl" + QByteArray::number(twips(kLeftMarginPoints)) + "\\margr0\\margt0\\margb0";
            if (size.width() > size.height())
                out += "\\landscape";
            out += "\n";
        }
        return out + body + "}\n";
    }

private:
    // Numbers families in order of first use; the numbers stay valid because fonts_ only grows.
    int fontIndex(const QString &family)
    {
        const int at = int(fonts_.indexOf(family));
        if (at >= 0)
            return at;
        fonts_ << family;
        return int(fonts_.size() - 1);
    }

    // The point a tab stop must hit for the text to land in its rectangle: right edge, middle or
    // left edge.
    static double tabPosition(const ReportText &text)
    {
        switch (text.align) {
        case ReportAlign::Right:
            return text.rect.right();
        case ReportAlign::Center:
            return text.rect.center().x();
        case ReportAlign::Left:
            break;
        }
        return text.rect.left();
    }

    QByteArray run(const ReportText &text)
    {
        const ReportFont &f = text.font;
        // \fs counts half points, so 10.5 points become 21.
        QByteArray out = "{\\f" + QByteArray::number(fontIndex(f.family)) + "\\fs" + QByteArray::number(int(std::lround(f.size * 2)));
        if (f.bold)
            out += "\\b";
        if (f.italic)
            out += "\\i";
        if (f.underline)
            out += "\\ul";
        if (f.strikeOut)
            out += "\\strike";
        // The space ends the last control word; the braces keep the font and styles from spilling
        // into the next run.
        return out + ' ' + escaped(text.text) + '}';
    }

    static QByteArray picture(const ReportPicture &p)
    {
        // \picw and \pich carry the pixel size, the goal values the printed size in twips; the PNG
        // data follows as hex.
        return "{\\pict\\pngblip\\picw" + QByteArray::number(p.image.width()) + "\\pich" + QByteArray::number(p.image.height())
               + "\\picwgoal" + QByteArray::number(twips(p.rect.width())) + "\\pichgoal" + QByteArray::number(twips(p.rect.height())) + "\n"
               + pngBytes(p.image).toHex() + "}";
    }

    QByteArray page(const ReportPage &page)
    {
        // Items whose tops are within a point of each other share a line.
        std::map<int, Line> lines;
        for (const ReportPrimitive &primitive : page.items) {
            if (const auto *text = std::get_if<ReportText>(&primitive)) {
                Line &line = lines[int(std::lround(text->rect.top()))];
                line.texts.push_back(text);
                line.bottom = std::max(line.bottom, text->rect.bottom());
            } else if (const auto *pic = std::get_if<ReportPicture>(&primitive)) {
                Line &line = lines[int(std::lround(pic->rect.top()))];
                line.pictures.push_back(pic);
                line.bottom = std::max(line.bottom, pic->rect.bottom());
            }
        }
        QByteArray out;
        double previousBottom = 0;
        for (auto &[top, line] : lines) {
            // The runs are separated by plain tabs, so they must follow the same left-to-right
            // order as their stops. Equal positions keep the document's order.
            std::stable_sort(line.texts.begin(), line.texts.end(),
                             [](const ReportText *a, const ReportText *b) { return tabPosition(*a) < tabPosition(*b); });
            // A negative \sl sets an exact line height: top 100 and bottom 112.5 give \sl-250. At
            // least one point is kept.
            out += "\\pard\\plain\\sl-" + QByteArray::number(twips(std::max(1.0, line.bottom - top)));
            // The gap to the lowest edge so far, 0 when lines overlap.
            out += "\\sb" + QByteArray::number(std::max(0, twips(top - previousBottom)));
            for (const ReportText *text : line.texts) {
                // Stops count from the left margin: a text at 100 points gets 65.98 points,
                // \tx1320. Anything left of the margin is moved to it.
                const double at = std::max(0.0, tabPosition(*text) - kLeftMarginPoints);
                if (text->align == ReportAlign::Right)
                    out += "\\tqr";
                else if (text->align == ReportAlign::Center)
                    out += "\\tqc";
                out += "\\tx" + QByteArray::number(std::max(1, twips(at)));
            }
            out += ' ';
            for (const ReportPicture *pic : line.pictures)
                out += picture(*pic);
            for (const ReportText *text : line.texts)
                out += "\\tab" + run(*text);
            out += "\\par\n";
            // A tall item of an earlier line may reach below this one, so the lowest edge must not
            // move back up.
            previousBottom = std::max(previousBottom, line.bottom);
        }
        return out;
    }

    QStringList fonts_;
};

}  // namespace

QByteArray reportRtfBytes(const ReportDocument &document, const ReportPageRange &range)
{
    return RtfWriter().write(document, range);
}

IoStatus writeReportRtf(const ReportDocument &document, const QString &path, const ReportPageRange &range)
{
    // Checked before writing, so an empty range leaves the target file as it was.
    if (range.pagesOf(document).empty())
        return noPagesInRange();
    return writeFileAtomically(path, reportRtfBytes(document, range));
}

}  // namespace tav
