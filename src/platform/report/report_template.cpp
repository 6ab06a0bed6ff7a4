// Reading and writing report template files (format in report_template.h).

#include "platform/report/report_template.h"

#include "platform/core/file_paths.h"
#include "platform/expr/expr_expression.h"

#include <QFile>
#include <cmath>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <optional>

namespace tav {

namespace {

// In these four tables the position is the enum value: reading casts the index to the enum,
// writing indexes with the enum. Entries must therefore keep the order of their enums, or
// templates would be read with the wrong meaning.
const char *const kAlignNames[] = {"left", "right", "center"};
const char *const kCalcNames[] = {"count", "sum", "average", "minimum", "maximum", "stddev", "variance"};
const char *const kResetNames[] = {"report", "page", "group"};
const char *const kItemNames[] = {"text", "field", "image", "line", "box"};

// One pass over the XML; the first fault stops it and is kept with its place.
class TemplateReader {
public:
    TemplateReader(const QByteArray &bytes, const QString &fileName) : xml_(bytes), fileName_(fileName) {}

    IoResult<ReportDesign> read()
    {
        ReportDesign design;
        // The folder is derived from the file name and is not stored in the template, so a
        // template that was moved gets its new place.
        design.folder = QFileInfo(fileName_).absolutePath();
        if (!xml_.readNextStartElement()) {
            fail(xml_.hasError() ? xmlReason() : QStringLiteral("a fájl nem riport sablon"));
        } else if (xml_.name() != QLatin1String("report")) {
            // The version is compared as text, so a missing attribute or a number with spaces
            // around it is refused too.
            fail(QStringLiteral("a fájl nem riport sablon (a gyökérelem: <%1>)").arg(xml_.name().toString()));
        } else if (xml_.attributes().value(QLatin1String("version")) != QString::number(kReportTemplateVersion)) {
            fail(QStringLiteral("ismeretlen sablon változat: \"%1\"").arg(xml_.attributes().value(QLatin1String("version")).toString()));
        } else {
            readReport(design);
        }
        // Broken XML makes readNextStartElement() return false, which looks to the loops like the
        // end of an element. This check turns it into a failure. error_ is tested first because
        // fail() raises an XML error of its own.
        if (error_.isEmpty() && xml_.hasError())
            fail(xmlReason());
        if (!error_.isEmpty())
            return IoResult<ReportDesign>::failure(error_);
        return design;
    }

private:
    QString xmlReason() const { return QStringLiteral("hibás XML (%1)").arg(xml_.errorString()); }

    // Keeps the first reason, with the reader's line and column at that moment. raiseError() then
    // makes further reads fail, so the loops end. The caller itself goes on after fail() and must
    // test ok() before relying on what it has read.
    void fail(const QString &reason)
    {
        if (!error_.isEmpty())
            return;
        error_ = QStringLiteral("A riport sablon hibás: %1, %2. sor, %3. oszlop: %4")
                     .arg(fileName_)
                     .arg(xml_.lineNumber())
                     .arg(xml_.columnNumber())
                     .arg(reason);
        xml_.raiseError(reason);
    }
    bool ok() const { return error_.isEmpty(); }

    // Attributes belong to the start element read last and are gone once the reader moves on, so
    // each method takes them before it goes to children or text. A missing attribute gives an
    // empty string; has() tells it from an empty one.
    QString attr(const char *name) const { return xml_.attributes().value(QLatin1String(name)).toString(); }
    bool has(const char *name) const { return xml_.attributes().hasAttribute(QLatin1String(name)); }

    double number(const char *name, double fallback)
    {
        if (!has(name))
            return fallback;
        bool good = false;
        const double v = attr(name).toDouble(&good);
        if (!good || !std::isfinite(v) || v < -100000 || v > 100000) {
            fail(QStringLiteral("a(z) %1 jellemző nem szám: \"%2\"").arg(QLatin1String(name), attr(name)));
            return fallback;
        }
        return v;
    }

    // Missing and empty both mean off. Letter case counts, so "TRUE" is a fault.
    bool flag(const char *name)
    {
        const QString v = attr(name);
        if (v.isEmpty() || v == QLatin1String("0") || v == QLatin1String("false"))
            return false;
        if (v == QLatin1String("1") || v == QLatin1String("true"))
            return true;
        fail(QStringLiteral("a(z) %1 jellemző 0 vagy 1 lehet: \"%2\"").arg(QLatin1String(name), v));
        return false;
    }

    // Returns the position of the value in `names`, for example 1 for "right" in kAlignNames; N
    // comes from the array itself. Letter case counts, and an attribute that is present but not
    // listed is a fault instead of the fallback.
    template <std::size_t N>
    int choice(const char *name, const char *const (&names)[N], int fallback)
    {
        if (!has(name))
            return fallback;
        const QString v = attr(name);
        for (std::size_t i = 0; i < N; ++i)
            if (v == QLatin1String(names[i]))
                return int(i);
        fail(QStringLiteral("a(z) %1 jellemző értéke ismeretlen: \"%2\"").arg(QLatin1String(name), v));
        return fallback;
    }

    // The compiled form is thrown away; compiling here only makes a faulty expression show up at
    // load time with its place in the file. The text is returned as written, or empty when an
    // optional one is blank.
    QString expression(const char *name, bool required)
    {
        const QString text = attr(name);
        if (text.trimmed().isEmpty()) {
            if (required)
                fail(QStringLiteral("hiányzik a(z) %1 kifejezés").arg(QLatin1String(name)));
            return {};
        }
        const Expression compiled = Expression::compile(text);
        if (!compiled.isValid())
            fail(QStringLiteral("hibás kifejezés \"%1\": %2").arg(text, compiled.error().message()));
        return text;
    }

    void unknown() { fail(QStringLiteral("ismeretlen elem: <%1>").arg(xml_.name().toString())); }

    void readReport(ReportDesign &design)
    {
        // The elements may come in any order. A band given twice collects the items of both
        // elements and takes the height of the last.
        while (ok() && xml_.readNextStartElement()) {
            const auto name = xml_.name();
            if (name == QLatin1String("page")) {
                readPage(design.page);
            } else if (name == QLatin1String("data")) {
                design.alias = attr("alias").trimmed();
                // Moves to the end of this element. Without it the next readNextStartElement()
                // would meet </data>, return false and end the loop before the remaining elements.
                xml_.skipCurrentElement();
            } else if (name == QLatin1String("calc")) {
                readCalc(design);
            } else if (name == QLatin1String("group")) {
                readGroup(design);
            } else if (ReportBand *band = bandOf(design, name)) {
                readBand(*band);
            } else {
                unknown();
            }
        }
        if (!ok())
            return;
        // Checked only after the whole file is read, since a calculation may stand before the
        // group it names. Group names match in any letter case.
        for (const ReportCalculation &calc : design.calculations) {
            if (calc.reset != ReportReset::Group)
                continue;
            const bool known = std::any_of(design.groups.begin(), design.groups.end(),
                                           [&](const ReportGroup &g) { return g.name.compare(calc.group, Qt::CaseInsensitive) == 0; });
            if (!known)
                fail(QStringLiteral("a(z) %1 számítás csoportja nincs a sablonban: \"%2\"").arg(calc.name, calc.group));
        }
    }

    // The pointer leads into `design`, so items are read straight into their band; nullptr makes
    // the caller report an unknown element.
    static ReportBand *bandOf(ReportDesign &design, QStringView name)
    {
        if (name == QLatin1String("title"))
            return &design.title;
        if (name == QLatin1String("pageheader"))
            return &design.pageHeader;
        if (name == QLatin1String("columnheader"))
            return &design.columnHeader;
        if (name == QLatin1String("detail"))
            return &design.detail;
        if (name == QLatin1String("pagefooter"))
            return &design.pageFooter;
        if (name == QLatin1String("summary"))
            return &design.summary;
        return nullptr;
    }

    void readPage(ReportPageSetup &page)
    {
        // Each fallback is the value already in `page`, so a missing attribute keeps the default.
        page.width = number("width", page.width);
        page.height = number("height", page.height);
        page.leftMargin = number("left", page.leftMargin);
        page.topMargin = number("top", page.topMargin);
        page.rightMargin = number("right", page.rightMargin);
        page.bottomMargin = number("bottom", page.bottomMargin);
        const char *const orientations[] = {"portrait", "landscape"};
        page.landscape = choice("orientation", orientations, 0) == 1;
        // The margins must leave room for content: a page height of 800 with top and bottom
        // margins of 400 leaves 0 and is refused.
        if (ok() && (page.width < 36 || page.height < 36 || page.bodyWidth() <= 0
                     || page.pageHeight() - page.topMargin - page.bottomMargin <= 0))
            fail(QStringLiteral("a lap mérete vagy margója nem jó"));
        xml_.skipCurrentElement();
    }

    void readCalc(ReportDesign &design)
    {
        ReportCalculation calc;
        calc.name = attr("name").trimmed();
        // The name must itself compile as an expression, which refuses names that could not be
        // written in one.
        if (calc.name.isEmpty() || !Expression::compile(calc.name).isValid())
            fail(QStringLiteral("a számítás neve nem jó: \"%1\"").arg(calc.name));
        // Without a kind the calculation is a sum, index 1 of kCalcNames. The kind must be known
        // before the next line, as only a count may lack an expression.
        calc.kind = ReportCalcKind(choice("kind", kCalcNames, 1));
        calc.expression = expression("expr", calc.kind != ReportCalcKind::Count);
        calc.reset = ReportReset(choice("reset", kResetNames, 0));
        calc.group = attr("group").trimmed();
        // Stored even after a fault; read() then returns the failure and the design is dropped.
        design.calculations.push_back(calc);
        xml_.skipCurrentElement();
    }

    void readGroup(ReportDesign &design)
    {
        ReportGroup group;
        group.name = attr("name").trimmed();
        group.newPage = flag("newpage");
        group.resetPageNumber = flag("resetpage");
        while (ok() && xml_.readNextStartElement()) {
            const auto name = xml_.name();
            if (name == QLatin1String("key")) {
                // Keys are kept in file order, and each has to be a valid, non-blank expression.
                group.keys << expression("expr", true);
                xml_.skipCurrentElement();
            } else if (name == QLatin1String("header")) {
                readBand(group.header);
            } else if (name == QLatin1String("footer")) {
                readBand(group.footer);
            } else {
                unknown();
            }
        }
        // Tested after the loop because the keys may follow the header and footer.
        if (ok() && group.keys.isEmpty())
            fail(QStringLiteral("a(z) \"%1\" csoportnak nincs kulcsa").arg(group.name));
        design.groups.push_back(group);
    }

    void readBand(ReportBand &band)
    {
        band.height = number("height", 0);
        if (ok() && band.height < 0)
            fail(QStringLiteral("a sáv magassága nem lehet negatív"));
        // Ends on the band's own end tag, which lets the loop of readReport() or readGroup() go on
        // with the next sibling.
        while (ok() && xml_.readNextStartElement()) {
            int kind = -1;
            // Finds the position in kItemNames, which becomes the item kind; -1 stays for an
            // unknown element. The bound is written out, so a longer table needs it changed too.
            for (int i = 0; i < 5; ++i)
                if (xml_.name() == QLatin1String(kItemNames[i]))
                    kind = i;
            if (kind < 0) {
                unknown();
                return;
            }
            band.items.push_back(readItem(ReportItemKind(kind)));
        }
    }

    ReportItem readItem(ReportItemKind kind)
    {
        ReportItem item;
        item.kind = kind;
        // Missing coordinates count as 0; x and y may be negative, the sizes may not.
        item.rect = QRectF(number("x", 0), number("y", 0), number("w", 0), number("h", 0));
        if (ok() && (item.rect.width() < 0 || item.rect.height() < 0))
            fail(QStringLiteral("az elem szélessége és magassága nem lehet negatív"));
        // An absent font attribute keeps the default family of ReportFont, which writeItem()
        // relies on when it leaves the attribute out.
        if (has("font"))
            item.font.family = attr("font");
        item.font.size = number("size", item.font.size);
        if (ok() && (item.font.size <= 0 || item.font.size > 500))
            fail(QStringLiteral("a betűméret nem jó: \"%1\"").arg(attr("size")));
        item.font.bold = flag("bold");
        item.font.italic = flag("italic");
        item.font.underline = flag("underline");
        item.font.strikeOut = flag("strike");
        item.align = ReportAlign(choice("align", kAlignNames, 0));
        item.printWhen = expression("printwhen", false);
        item.stretch = flag("stretch");
        item.penWidth = number("pen", item.penWidth);
        // The attributes for one kind are read here, before the element's text or end is reached
        // below, where they would be lost.
        switch (kind) {
        case ReportItemKind::Field:
            item.expression = expression("expr", true);
            item.mask = attr("mask");
            item.suppressRepeats = flag("norepeat");
            break;
        case ReportItemKind::Image:
            // A file name takes precedence: with one given, `expr` is not read at all; without
            // one, the expression is required.
            item.file = attr("file").trimmed();
            if (item.file.isEmpty())
                item.expression = expression("expr", true);
            else if (safeFileName(item.file) != item.file)
                fail(QStringLiteral("a kép csak a sablon mappájából jöhet: \"%1\"").arg(item.file));
            break;
        default:
            break;
        }
        // Both branches leave the reader at the item's end tag, as the loop in readBand() needs. A
        // child element inside a text raises an XML error, which read() reports at the end. After
        // a fault neither branch runs.
        if (kind == ReportItemKind::Text && ok())
            item.text = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        else if (ok())
            xml_.skipCurrentElement();
        return item;
    }

    QXmlStreamReader xml_;
    QString fileName_;
    // Empty means no fault so far; ok() and read() go by this.
    QString error_;
};

// Ten significant digits hide rounding noise: 0.1 + 0.2 is written as 0.3. The decimal sign is a
// point in any locale, as number() expects.
QString num(double v) { return QString::number(v, 'g', 10); }

void writeItem(QXmlStreamWriter &xml, const ReportItem &item)
{
    xml.writeStartElement(QLatin1String(kItemNames[int(item.kind)]));
    xml.writeAttribute(QLatin1String("x"), num(item.rect.x()));
    xml.writeAttribute(QLatin1String("y"), num(item.rect.y()));
    xml.writeAttribute(QLatin1String("w"), num(item.rect.width()));
    xml.writeAttribute(QLatin1String("h"), num(item.rect.height()));
    const bool textual = item.kind == ReportItemKind::Text || item.kind == ReportItemKind::Field;
    if (textual) {
        // Only what differs from a default-made ReportFont is written. A changed default would
        // therefore also change how existing templates look when they are read.
        const ReportFont plain;
        if (item.font.family != plain.family)
            xml.writeAttribute(QLatin1String("font"), item.font.family);
        if (item.font.size != plain.size)
            xml.writeAttribute(QLatin1String("size"), num(item.font.size));
        const std::pair<const char *, bool> flags[] = {{"bold", item.font.bold}, {"italic", item.font.italic},
                                                       {"underline", item.font.underline}, {"strike", item.font.strikeOut},
                                                       {"stretch", item.stretch}, {"norepeat", item.suppressRepeats}};
        for (const auto &[name, on] : flags)
            if (on)
                xml.writeAttribute(QLatin1String(name), QStringLiteral("1"));
        // Left is the fallback of readItem(), so it can be left out.
        if (item.align != ReportAlign::Left)
            xml.writeAttribute(QLatin1String("align"), QLatin1String(kAlignNames[int(item.align)]));
    }
    if (!item.printWhen.isEmpty())
        xml.writeAttribute(QLatin1String("printwhen"), item.printWhen);
    if (!item.expression.isEmpty())
        xml.writeAttribute(QLatin1String("expr"), item.expression);
    if (!item.mask.isEmpty())
        xml.writeAttribute(QLatin1String("mask"), item.mask);
    if (!item.file.isEmpty())
        xml.writeAttribute(QLatin1String("file"), item.file);
    if (item.kind == ReportItemKind::Line || item.kind == ReportItemKind::Box)
        xml.writeAttribute(QLatin1String("pen"), num(item.penWidth));
    // The text has to come after all attributes, since the writer closes the start tag with the
    // first content.
    if (item.kind == ReportItemKind::Text)
        xml.writeCharacters(item.text);
    xml.writeEndElement();
}

void writeBand(QXmlStreamWriter &xml, const char *name, const ReportBand &band)
{
    // An empty band is left out; on reading, its element is then missing and the band keeps its
    // default state.
    if (band.isEmpty())
        return;
    xml.writeStartElement(QLatin1String(name));
    xml.writeAttribute(QLatin1String("height"), num(band.height));
    for (const ReportItem &item : band.items)
        writeItem(xml, item);
    xml.writeEndElement();
}

}  // namespace

// `fileName` is not opened here; it serves the fault messages and the design's folder.
IoResult<ReportDesign> readReportTemplate(const QByteArray &bytes, const QString &fileName)
{
    return TemplateReader(bytes, fileName).read();
}

IoResult<ReportDesign> readReportFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return IoResult<ReportDesign>::failure(QStringLiteral("A riport sablon nem nyitható meg: %1 (%2)").arg(path, file.errorString()));
    // Passing the path on makes the folder of this file the design's folder.
    return readReportTemplate(file.readAll(), path);
}

QByteArray writeReportTemplate(const ReportDesign &design)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QLatin1String("report"));
    // read() accepts exactly this version, so both sides have to use the same constant.
    xml.writeAttribute(QLatin1String("version"), QString::number(kReportTemplateVersion));

    const ReportPageSetup &p = design.page;
    xml.writeStartElement(QLatin1String("page"));
    xml.writeAttribute(QLatin1String("width"), num(p.width));
    xml.writeAttribute(QLatin1String("height"), num(p.height));
    xml.writeAttribute(QLatin1String("orientation"), p.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    xml.writeAttribute(QLatin1String("left"), num(p.leftMargin));
    xml.writeAttribute(QLatin1String("top"), num(p.topMargin));
    xml.writeAttribute(QLatin1String("right"), num(p.rightMargin));
    xml.writeAttribute(QLatin1String("bottom"), num(p.bottomMargin));
    xml.writeEndElement();

    if (!design.alias.isEmpty()) {
        xml.writeStartElement(QLatin1String("data"));
        xml.writeAttribute(QLatin1String("alias"), design.alias);
        xml.writeEndElement();
    }
    for (const ReportCalculation &calc : design.calculations) {
        xml.writeStartElement(QLatin1String("calc"));
        xml.writeAttribute(QLatin1String("name"), calc.name);
        xml.writeAttribute(QLatin1String("kind"), QLatin1String(kCalcNames[int(calc.kind)]));
        // A count may have no expression; readCalc() accepts the missing attribute for that kind
        // only.
        if (!calc.expression.isEmpty())
            xml.writeAttribute(QLatin1String("expr"), calc.expression);
        xml.writeAttribute(QLatin1String("reset"), QLatin1String(kResetNames[int(calc.reset)]));
        // The group name matters only with a group reset; for other resets it is not written.
        if (calc.reset == ReportReset::Group)
            xml.writeAttribute(QLatin1String("group"), calc.group);
        xml.writeEndElement();
    }
    for (const ReportGroup &group : design.groups) {
        xml.writeStartElement(QLatin1String("group"));
        xml.writeAttribute(QLatin1String("name"), group.name);
        if (group.newPage)
            xml.writeAttribute(QLatin1String("newpage"), QStringLiteral("1"));
        if (group.resetPageNumber)
            xml.writeAttribute(QLatin1String("resetpage"), QStringLiteral("1"));
        // One element per key keeps their number and order, which a single joined attribute could
        // not do for free-form expressions.
        for (const QString &key : group.keys) {
            xml.writeStartElement(QLatin1String("key"));
            xml.writeAttribute(QLatin1String("expr"), key);
            xml.writeEndElement();
        }
        writeBand(xml, "header", group.header);
        writeBand(xml, "footer", group.footer);
        xml.writeEndElement();
    }
    // These names must match those in bandOf(), or the file could not be read back.
    writeBand(xml, "title", design.title);
    writeBand(xml, "pageheader", design.pageHeader);
    writeBand(xml, "columnheader", design.columnHeader);
    writeBand(xml, "detail", design.detail);
    writeBand(xml, "pagefooter", design.pageFooter);
    writeBand(xml, "summary", design.summary);
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

}  // namespace tav
