#pragma once
// A report template as the engine sees it: the page, the data it runs over,
// the calculations, the nested groups and the bands with their items. Every
// place and size is in points (1/72 inch); x counts from the left margin, y
// from the top of the item's band. Expressions are kept as text here; the
// layout compiles each of them once per run.

#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

namespace tav {

struct ReportFont {
    QString family = QStringLiteral("Arial");  //!< a Windows name is matched by fontconfig
    double size = 10;                          //!< points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    friend bool operator==(const ReportFont &, const ReportFont &) = default;
};

enum class ReportAlign { Left, Right, Center };

enum class ReportItemKind {
    Text,   //!< fixed text
    Field,  //!< the value of an expression, shown through an optional mask
    Image,  //!< a picture file beside the template, or a binary value
    Line,   //!< from the top-left to the bottom-right corner of its rectangle
    Box,
};

struct ReportItem {
    ReportItemKind kind = ReportItemKind::Text;
    QRectF rect;
    ReportFont font;
    ReportAlign align = ReportAlign::Left;
    QString text;        //!< Text: the text itself
    QString expression;  //!< Field: the value; Image: a binary value (when no file)
    QString file;        //!< Image: a file name in the template's folder
    QString mask;        //!< Field: TRANSFORM picture
    QString printWhen;   //!< printed only when this gives .T. ('' always)
    bool suppressRepeats = false;  //!< a value equal to the one printed last is left out
    bool stretch = false;          //!< text wraps in its width and the band grows
    double penWidth = 0.5;         //!< Line, Box
};

struct ReportBand {
    double height = 0;
    std::vector<ReportItem> items;
    bool isEmpty() const { return height <= 0 && items.empty(); }
};

enum class ReportCalcKind { Count, Sum, Average, Minimum, Maximum, StdDev, Variance };
enum class ReportReset { Report, Page, Group };

// A running calculation, visible to every expression under its name.
struct ReportCalculation {
    QString name;
    ReportCalcKind kind = ReportCalcKind::Sum;
    QString expression;  //!< unused by Count
    ReportReset reset = ReportReset::Report;
    QString group;       //!< the group whose break resets it (ReportReset::Group)
};

// Groups nest in their order: the first is the outermost, and a break of a
// group breaks every group inside it.
struct ReportGroup {
    QString name;
    QStringList keys;       //!< the group breaks when any of these changes
    bool newPage = false;   //!< each group starts on a new page
    bool resetPageNumber = false;  //!< and its pages count from 1
    ReportBand header;
    ReportBand footer;
};

struct ReportPageSetup {
    double width = 595.276;   //!< A4 portrait
    double height = 841.89;
    double leftMargin = 28.35;
    double topMargin = 28.35;
    double rightMargin = 28.35;
    double bottomMargin = 28.35;
    bool landscape = false;   //!< width and height are then swapped on the page
    double pageWidth() const { return landscape ? height : width; }
    double pageHeight() const { return landscape ? width : height; }
    double bodyWidth() const { return pageWidth() - leftMargin - rightMargin; }
};

struct ReportDesign {
    ReportPageSetup page;
    QString alias;  //!< the result set it runs over; '' the selected one
    std::vector<ReportCalculation> calculations;
    std::vector<ReportGroup> groups;
    ReportBand title;         //!< once, at the top of the first page
    ReportBand pageHeader;
    ReportBand columnHeader;  //!< under the page header on every page
    ReportBand detail;        //!< once per row
    ReportBand pageFooter;    //!< at the bottom of every page
    ReportBand summary;       //!< once, after the last row
    QString folder;           //!< where the template was read from (pictures are found there)
};

}  // namespace tav
