// The list report generator (see riport_gen.h).

#include "query/riport_gen.h"

#include "platform/core/atomic_file.h"
#include "platform/report/report_layout.h"
#include "platform/report/report_template.h"
#include "platform/rows/data_scope.h"
#include "foundation/utility.h"
#include "query/row_access.h"
#include "query/special_programs.h"

#include <QDir>
#include <algorithm>

namespace tav {

namespace {

// `width` and `interval` count 1/9600 inch.
constexpr double kPointsPerWidthUnit = 72.0 / 9600.0;
constexpr double kMargin = 28.35;  // 1 cm

// One report column, read from a `_kivmezo` row. Gap and width are in points; the font size may
// still be reduced when the row is fitted to the page.
struct Column {
    // Decides the order from left to right; a row without it gives no column.
    QString letter;
    QString field;
    QString heading;
    QString mask;
    // Columns sharing this letter together form one group's key; empty means the column belongs to
    // no group.
    QString group;
    QChar type;
    ReportFont font;
    ReportAlign align = ReportAlign::Left;
    double gap = 0;
    double width = 0;
    bool noRepeat = false;
    // A calcKind() code, with no calculation outside 1 to 7; this one serves the group or page
    // footers, `finalTotal` the summary.
    int total = 0;
    int finalTotal = 0;
    bool pageBreak = false;
    bool resetPage = false;
};

// A flag held as a number (1 on) or as a logical.
bool flagOf(const ResultSet &set, const char *name)
{
    // A field that is absent counts as off, as does a value neither logical nor numeric.
    const std::optional<Value> v = set.value(QLatin1String(name));
    if (!v)
        return false;
    return v->type() == Type::Logical ? v->toBool() : v->isNumeric() && v->toInt() != 0;
}

// Family and size fall back when the row has none, but the four style flags come from the row
// itself. With a bold 10 point fallback, a row with size 0 and `fontbold` 0 gives 10 points, not
// bold.
ReportFont fontOf(const ResultSet &set, const ReportFont &fallback)
{
    ReportFont font = fallback;
    const QString name = rows::text(set, "fontname");
    if (!name.isEmpty())
        font.family = name;
    if (rows::number(set, "fontsize") > 0)
        font.size = rows::number(set, "fontsize");
    font.bold = flagOf(set, "fontbold");
    font.italic = flagOf(set, "fontitalic");
    font.underline = flagOf(set, "fontunder");
    font.strikeOut = flagOf(set, "fontstrike");
    return font;
}

// The def_rep row of `element`, or the defaults.
ReportFont defaultFont(DataScope &scope, const char *element, double size, bool bold)
{
    ReportFont font;
    font.size = size;
    font.bold = bold;
    const std::shared_ptr<ResultSet> defRep = scope.set(QStringLiteral("def_rep"));
    if (!defRep)
        return font;
    // The first visible row that matches wins, compared without regard to case; the size and
    // weight passed in remain the fallback.
    for (const int recno : defRep->visibleRecnos()) {
        defRep->go(recno);
        if (rows::text(*defRep, "field_name").compare(QLatin1String(element), Qt::CaseInsensitive) == 0)
            return fontOf(*defRep, font);
    }
    return font;
}

// A font size in a row narrowed by `scale`, never below 5 points.
double narrowed(double size, double scale)
{
    // 10 points at a scale of 0.4 would be 4, so 5 is used. At a scale of 1 the size is untouched,
    // even if it is below 5.
    return scale < 1.0 ? std::max(5.0, size * scale) : size;
}

// Reads the visible rows into columns sorted by letter. It moves the record pointer of `kivmezo`;
// riport_design() puts it back.
std::vector<Column> chosenColumns(ResultSet &kivmezo, const ReportFont &fieldFont)
{
    std::vector<Column> columns;
    for (const int recno : kivmezo.visibleRecnos()) {
        kivmezo.go(recno);
        Column c;
        c.letter = rows::text(kivmezo, "pozjel");
        // 9600 units are 72 points, so a width of 4800 becomes 36.
        c.width = rows::number(kivmezo, "width") * kPointsPerWidthUnit;
        if (c.letter.isEmpty() || c.width <= 0)
            continue;
        c.field = rows::text(kivmezo, "field_name").toLower();
        c.heading = rows::text(kivmezo, "lekfej");
        c.mask = rows::text(kivmezo, "picturepar");
        c.group = rows::text(kivmezo, "_group").toUpper();
        const QString type = rows::text(kivmezo, "field_type").toUpper();
        // A row without a type is treated as character, which also makes it left-aligned by
        // default.
        c.type = type.isEmpty() ? QChar('C') : type.front();
        c.font = fontOf(kivmezo, fieldFont);
        c.gap = rows::number(kivmezo, "interval") * kPointsPerWidthUnit;
        switch (int(rows::number(kivmezo, "alighment"))) {
        case 1:
            c.align = ReportAlign::Left;
            break;
        case 2:
            c.align = ReportAlign::Right;
            break;
        case 3:
            c.align = ReportAlign::Center;
            break;
        default:
            // Without an explicit alignment the type decides: N, Y, I, F and B go right, others
            // left.
            c.align = QStringLiteral("NYIFB").contains(c.type) ? ReportAlign::Right : ReportAlign::Left;
        }
        c.noRepeat = flagOf(kivmezo, "noreprint");
        c.total = int(rows::number(kivmezo, "totaltype"));
        c.finalTotal = int(rows::number(kivmezo, "totaltype2"));
        c.pageBreak = flagOf(kivmezo, "pagebreak");
        c.resetPage = flagOf(kivmezo, "resetpage");
        columns.push_back(c);
    }
    // Being stable, the sort leaves columns with equal letters in record order.
    std::stable_sort(columns.begin(), columns.end(), [](const Column &a, const Column &b) { return a.letter < b.letter; });
    return columns;
}

std::optional<ReportCalcKind> calcKind(int code)
{
    // The position is the code less one: 1 counts, 2 sums, 7 is the variance. Reordering the table
    // changes what stored codes mean.
    static const ReportCalcKind kinds[] = {ReportCalcKind::Count,   ReportCalcKind::Sum,    ReportCalcKind::Average, ReportCalcKind::Minimum,
                                           ReportCalcKind::Maximum, ReportCalcKind::StdDev, ReportCalcKind::Variance};
    if (code < 1 || code > 7)
        return std::nullopt;
    return kinds[code - 1];
}

// 10 points give a line of 14; 5 points would give 7 and are raised to 10.
double lineHeight(double size) { return std::max(10.0, size * 1.4); }

// Every calculation of `code` per column into `band`, reset as given.
void addTotals(ReportDesign &design, ReportBand &band, const std::vector<Column> &columns, const std::vector<QRectF> &places,
               bool finalTotals, ReportReset reset, const QString &groupName, const QString &prefix)
{
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Column &c = columns[i];
        const std::optional<ReportCalcKind> kind = calcKind(finalTotals ? c.finalTotal : c.total);
        // Outside the final totals a kind that ranks above Maximum in the enum is left out, so
        // this test depends on the enum's order.
        if (!kind || (!finalTotals && *kind > ReportCalcKind::Maximum))
            continue;
        ReportCalculation calc;
        // The prefix and the column's position from 1 make the name unique across bands: the third
        // column in group A is `_csA_3`. The item below prints the calculation by this name.
        calc.name = QStringLiteral("%1_%2").arg(prefix).arg(i + 1);
        calc.kind = *kind;
        calc.expression = QStringLiteral("q1.") + c.field;
        calc.reset = reset;
        calc.group = groupName;
        design.calculations.push_back(calc);
        ReportItem item;
        item.kind = ReportItemKind::Field;
        item.expression = calc.name;
        // Takes x and width from the detail column, so the total stands under its values.
        item.rect = QRectF(places[i].x(), 2, places[i].width(), lineHeight(c.font.size));
        item.font = c.font;
        item.font.bold = true;
        item.align = c.align;
        // The column's mask is kept for results that are sums or values of the field; the other
        // kinds print without it.
        if (*kind == ReportCalcKind::Sum || *kind == ReportCalcKind::Minimum || *kind == ReportCalcKind::Maximum)
            item.mask = c.mask;
        band.items.push_back(item);
        band.height = std::max(band.height, item.rect.bottom() + 2);
    }
}

}  // namespace

// Builds the whole layout from the two work tables without writing anything. If one is missing it
// fails and names it, `_kivmezo` first when both are.
IoResult<ReportDesign> riport_design(DataScope &scope)
{
    const std::shared_ptr<ResultSet> kivmezo = scope.set(QStringLiteral("_kivmezo"));
    const std::shared_ptr<ResultSet> lek = scope.set(QStringLiteral("_lek"));
    if (!kivmezo || !lek)
        return IoResult<ReportDesign>::failure(QStringLiteral("A riport generálásához hiányzik a(z) %1 munkatábla.")
                                                   .arg(kivmezo ? QStringLiteral("_lek") : QStringLiteral("_kivmezo")));
    // Both positions are restored before the design is returned, since the tables belong to the
    // caller's scope.
    const int savedField = kivmezo->recno();
    const int savedLek = lek->recno();
    // Off either end there is no row to read the title and settings from, so the first one is
    // used.
    if (lek->eof() || lek->bof())
        lek->goTop();

    ReportDesign design;
    // The field expressions below are written with the prefix `q1.`, so this alias and that prefix
    // must change together.
    design.alias = QStringLiteral("q1");
    design.page.leftMargin = design.page.rightMargin = design.page.topMargin = design.page.bottomMargin = kMargin;
    design.page.landscape = int(rows::number(*lek, "lap_irany")) == 2;
    // Taken after margins and orientation are set, as the usable width follows from them.
    const double body = design.page.bodyWidth();

    const ReportFont titleFont = defaultFont(scope, "TITLE", 14, true);
    const ReportFont dateFont = defaultFont(scope, "DATE", 9, false);
    const ReportFont headerFont = defaultFont(scope, "HEADER", 10, true);
    const ReportFont fieldFont = defaultFont(scope, "FIELD", 10, false);

    // Page header: title, date and time, conditions in words.
    ReportBand &head = design.pageHeader;
    ReportItem title;
    title.text = rows::text(*lek, "fejlec");
    title.font = titleFont;
    title.align = ReportAlign::Center;
    title.rect = QRectF(0, 0, body, lineHeight(titleFont.size));
    head.items.push_back(title);
    // y carries the lower edge of the last item, so omitted lines leave no hole. With the default
    // sizes the title ends at 19.6, the date at 32.2 and the conditions at 44.8, giving a height
    // of 48.8.
    double y = title.rect.bottom();
    const bool withDate = int(rows::number(*lek, "datum")) == 1;
    const bool withTime = int(rows::number(*lek, "ido")) == 1;
    if (withDate || withTime) {
        ReportItem when;
        when.kind = ReportItemKind::Field;
        // Stored as an expression, so date and time are those of the report's run, not of its
        // generation.
        when.expression = withDate && withTime ? QStringLiteral("DTOC(DATE()) + ' ' + LEFT(TIME(), 5)")
                          : withDate           ? QStringLiteral("DTOC(DATE())")
                                               : QStringLiteral("LEFT(TIME(), 5)");
        when.font = dateFont;
        when.align = ReportAlign::Right;
        when.rect = QRectF(0, y, body, lineHeight(dateFont.size));
        head.items.push_back(when);
        y = when.rect.bottom();
    }
    const QString conditions = rows::text(*lek, "szuro");
    if (!conditions.isEmpty()) {
        ReportItem words;
        words.text = conditions;
        words.font = dateFont;
        // Long conditions may need more than the one line reserved here.
        words.stretch = true;
        words.rect = QRectF(0, y, body, lineHeight(dateFont.size));
        head.items.push_back(words);
        y = words.rect.bottom();
    }
    head.height = y + 4;

    // Columns: x advances by the gap, then by the width. A row too wide is
    // narrowed, its letters with it, so that neighbouring values do not run
    // into each other.
    std::vector<Column> columns = chosenColumns(*kivmezo, fieldFont);
    double total = 0;
    for (const Column &c : columns)
        total += c.gap + c.width;
    // Gaps count too: 625 points of columns on a body of 500 give 0.8, and a 10 point font becomes
    // 8. A narrower row is not widened.
    const double scale = total > body ? body / total : 1.0;
    // A copy is narrowed because the summary label still needs `headerFont` at full size.
    ReportFont headingFont = headerFont;
    headingFont.size = narrowed(headingFont.size, scale);
    std::vector<QRectF> places;
    double x = 0;
    double rowHeight = 10;
    for (Column &c : columns) {
        // Changed in the column itself, so the detail row and the totals use the same reduced
        // size.
        c.font.size = narrowed(c.font.size, scale);
        x += c.gap * scale;
        // Holds only x and width; each band supplies its own y and height. Gaps of 4 with widths
        // 40 and 60 give columns at 4 to 44 and 48 to 108.
        places.emplace_back(x, 0, c.width * scale, 0);
        x += c.width * scale;
        rowHeight = std::max(rowHeight, lineHeight(c.font.size));
    }

    ReportBand &headings = design.columnHeader;
    headings.height = lineHeight(headingFont.size) + 3;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        ReportItem h;
        h.text = columns[i].heading;
        h.font = headingFont;
        h.align = columns[i].align;
        h.rect = QRectF(places[i].x(), 0, places[i].width(), lineHeight(headingFont.size));
        headings.items.push_back(h);
    }
    ReportItem rule;
    rule.kind = ReportItemKind::Line;
    // The line lies within the 3 points left free beneath the headings.
    rule.rect = QRectF(0, headings.height - 1.5, body, 0);
    headings.items.push_back(rule);

    design.detail.height = rowHeight;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        ReportItem f;
        f.kind = ReportItemKind::Field;
        f.expression = QStringLiteral("q1.") + columns[i].field;
        f.mask = columns[i].mask;
        f.font = columns[i].font;
        f.align = columns[i].align;
        f.suppressRepeats = columns[i].noRepeat;
        f.rect = QRectF(places[i].x(), 0, places[i].width(), rowHeight);
        design.detail.items.push_back(f);
    }

    // A group per group letter, outermost first, keyed by its columns.
    QStringList letters;
    for (const Column &c : columns)
        if (!c.group.isEmpty() && !letters.contains(c.group))
            letters << c.group;
    // Sorting makes the letter decide the nesting, A outside B, wherever their columns stand in
    // the row.
    letters.sort();
    for (const QString &letter : letters) {
        ReportGroup group;
        group.name = QStringLiteral("csoport_") + letter;
        for (const Column &c : columns) {
            if (c.group != letter)
                continue;
            group.keys << QStringLiteral("q1.") + c.field;
            // One flagged column is enough to give the whole group a new page or a restarted page
            // number.
            group.newPage = group.newPage || c.pageBreak;
            group.resetPageNumber = group.resetPageNumber || c.resetPage;
        }
        // The footer is filled before the group is copied into the design.
        addTotals(design, group.footer, columns, places, false, ReportReset::Group, group.name, QStringLiteral("_cs") + letter);
        design.groups.push_back(group);
    }

    ReportItem pageNo;
    pageNo.kind = ReportItemKind::Field;
    pageNo.expression = QStringLiteral("ALLTRIM(STR(_pageno)) + '. oldal'");
    pageNo.font = dateFont;
    pageNo.align = ReportAlign::Center;
    // Without groups the `totaltype` calculations go to the page footer; with groups they appear
    // in the group footers instead. This must come before the page number, which is placed below
    // the height they produce.
    if (letters.isEmpty())
        addTotals(design, design.pageFooter, columns, places, false, ReportReset::Page, {}, QStringLiteral("_lap"));
    pageNo.rect = QRectF(0, design.pageFooter.height + 2, body, lineHeight(dateFont.size));
    design.pageFooter.items.push_back(pageNo);
    design.pageFooter.height = pageNo.rect.bottom();

    ReportItem sumLabel;
    sumLabel.text = QStringLiteral("Összesen");
    sumLabel.font = headerFont;
    sumLabel.rect = QRectF(0, 2, std::min(body, 60.0), lineHeight(headerFont.size));
    design.summary.items.push_back(sumLabel);
    design.summary.height = sumLabel.rect.bottom() + 2;
    // The summary uses `totaltype2`, may hold all seven kinds and runs over the whole report.
    addTotals(design, design.summary, columns, places, true, ReportReset::Report, {}, QStringLiteral("_ossz"));

    kivmezo->go(savedField);
    lek->go(savedLek);
    return design;
}

// Writes to the fixed name `report1.frx`, so a later run in the same folder replaces the earlier
// template. A failed design returns before the file is touched.
IoStatus riport_gen(DataScope &scope, const QString &folder)
{
    IoResult<ReportDesign> design = riport_design(scope);
    if (!design)
        return IoStatus::failure(design.error());
    return writeFileAtomically(QDir(folder).filePath(QStringLiteral("report1.frx")), writeReportTemplate(design.value()));
}

bool registerRiportGen()
{
    return SpecialPrograms::instance().add(QStringLiteral("riport_gen"), [](DataScope &scope, const QString &) {
        // The current folder is read when the program runs, not at registration. An error is shown
        // here, and the result tells the caller whether a template was made.
        const IoStatus made = riport_gen(scope, QDir::currentPath());
        if (!made)
            messagebox2(made.error(), msgbox::IconStop);
        return made.ok();
    });
}

}  // namespace tav
