// Reading report templates: what is refused, and with which place.

#include "platform/report/report_template.h"

#include <gtest/gtest.h>

namespace tav {
namespace {

// The tests cover both directions of a template, in memory and without a file on disk. The first
// feeds the reader a table of faulty inputs, each with the line and the part of the message
// expected. The second writes a design, reads the bytes back and compares the result with what
// went in. The path passed to the reader serves for error messages and for the design's folder.
struct BadTemplate {
    const char *name;
    QByteArray bytes;
    const char *reason;  // part of the message
    int line;
};

TEST(ReportTemplate, FaultyTemplatesAreRefusedWithFileLineAndColumn)
{
    const BadTemplate cases[] = {
        {"not xml", "PK\x03\x04 this is a zip", "hibás XML", 1},
        {"binary", QByteArray("\x00\x01\x02\xff\xfe", 5), "hibás XML", 1},
        {"empty", "", "hibás XML", 1},
        {"other root", "<?xml version=\"1.0\"?>\n<html/>", "nem riport sablon", 2},
        {"other version", "<report version=\"7\"/>", "ismeretlen sablon változat", 1},
        {"unknown element", "<report version=\"1\">\n<detail height=\"10\">\n  <circle/>\n</detail></report>", "ismeretlen elem: <circle>", 3},
        {"bad expression", "<report version=\"1\">\n<detail height=\"10\">\n<field x=\"0\" y=\"0\" w=\"10\" h=\"10\" expr=\"q1.nev +\"/>\n</detail></report>",
         "hibás kifejezés \"q1.nev +\"", 3},
        {"missing expression", "<report version=\"1\"><detail><field x=\"0\"/></detail></report>", "hiányzik a(z) expr", 1},
        {"bad number", "<report version=\"1\">\n<page width=\"széles\"/></report>", "width jellemző nem szám", 2},
        {"bad flag", "<report version=\"1\"><detail><text bold=\"igen\">x</text></detail></report>", "0 vagy 1", 1},
        {"picture outside", "<report version=\"1\">\n\n<title><image file=\"../x.png\"/></title></report>", "a kép csak a sablon mappájából", 3},
        {"picture in a subfolder", "<report version=\"1\"><title><image file=\"kepek/x.png\"/></title></report>", "a kép csak a sablon mappájából", 1},
        {"group without key", "<report version=\"1\"><group name=\"g\"></group></report>", "nincs kulcsa", 1},
        {"calc of an unknown group", "<report version=\"1\"><calc name=\"s\" kind=\"sum\" expr=\"1\" reset=\"group\" group=\"nincs\"/></report>",
         "csoportja nincs", 1},
        {"unknown calc kind", "<report version=\"1\"><calc name=\"s\" kind=\"median\" expr=\"1\"/></report>", "kind jellemző értéke ismeretlen", 1},
        {"unclosed", "<report version=\"1\"><detail>", "hibás XML", 1},
    };
    for (const BadTemplate &c : cases) {
        SCOPED_TRACE(c.name);
        const IoResult<ReportDesign> read = readReportTemplate(c.bytes, QStringLiteral("/tmp/x/rossz.frx"));
        // An accepted template ends the whole test here, since the checks below need an error to
        // read.
        ASSERT_FALSE(read.ok());
        // File and line are compared exactly, at the very start of the message; the reason may
        // stand anywhere in it.
        const QString expectedStart = QStringLiteral("A riport sablon hibás: /tmp/x/rossz.frx, %1. sor, ").arg(c.line);
        EXPECT_TRUE(read.error().startsWith(expectedStart)) << read.error().toStdString();
        EXPECT_TRUE(read.error().contains(QString::fromUtf8(c.reason))) << read.error().toStdString();
        // The column number itself is left open: this checks only that the message names one.
        EXPECT_TRUE(read.error().contains(QStringLiteral(". oszlop: "))) << read.error().toStdString();
    }
}

TEST(ReportTemplate, WrittenDesignReadsBackTheSame)
{
    // A value equal to its default would read back right even if the writer dropped it, so a field
    // added to this test needs a different value.
    ReportDesign design;
    design.page.landscape = true;
    design.page.leftMargin = 40;
    design.alias = QStringLiteral("q1");
    // The calculation restarts with the group varos, which has to be in the design too: the reader
    // refuses a calculation whose group is missing.
    design.calculations.push_back({QStringLiteral("ossz"), ReportCalcKind::StdDev, QStringLiteral("q1.ertek"), ReportReset::Group,
                                   QStringLiteral("varos")});
    ReportGroup group;
    group.name = QStringLiteral("varos");
    // Two keys show that the list keeps both its length and its order.
    group.keys = QStringList{QStringLiteral("q1.varos"), QStringLiteral("q1.utca")};
    group.newPage = true;
    group.resetPageNumber = true;
    group.footer.height = 12;
    ReportItem sum;
    sum.kind = ReportItemKind::Field;
    // The 1.5 shows that fractions survive being written as text.
    sum.rect = QRectF(100, 1.5, 80, 12);
    sum.expression = QStringLiteral("ossz");
    sum.mask = QStringLiteral("#99,999,999");
    sum.align = ReportAlign::Right;
    // The font is compared as a whole below, so a single lost flag is enough to fail.
    sum.font = {QStringLiteral("Times New Roman"), 14, true, true, true, true};
    sum.suppressRepeats = true;
    sum.stretch = true;
    sum.printWhen = QStringLiteral("ossz > 0");
    group.footer.items.push_back(sum);
    design.groups.push_back(group);
    ReportItem label;
    // The angle brackets, the ampersand and the accented letters must survive XML escaping and
    // encoding, so a slip in either shows in this one text.
    label.text = QStringLiteral("<Összesen> & \"őű\"");
    label.rect = QRectF(0, 0, 50, 10);
    design.summary.height = 10;
    design.summary.items.push_back(label);
    // No rectangle is set and none is compared: for this item the kind and the pen width are
    // checked.
    ReportItem box;
    box.kind = ReportItemKind::Box;
    box.penWidth = 2;
    design.summary.items.push_back(box);

    // The design's folder was not set; the one read back comes from the directory part of this
    // path.
    const IoResult<ReportDesign> read = readReportTemplate(writeReportTemplate(design), QStringLiteral("/a/b/r.frx"));
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    const ReportDesign &back = read.value();
    EXPECT_EQ(back.folder, QStringLiteral("/a/b"));
    EXPECT_TRUE(back.page.landscape);
    EXPECT_EQ(back.page.leftMargin, 40);
    EXPECT_EQ(back.alias, QStringLiteral("q1"));
    // Sizes are asserted before indexing, because reading past the end of a vector is undefined
    // and could bring down the remaining tests.
    ASSERT_EQ(back.calculations.size(), 1u);
    EXPECT_EQ(back.calculations[0].kind, ReportCalcKind::StdDev);
    EXPECT_EQ(back.calculations[0].reset, ReportReset::Group);
    ASSERT_EQ(back.groups.size(), 1u);
    EXPECT_EQ(back.groups[0].keys, group.keys);
    EXPECT_TRUE(back.groups[0].newPage && back.groups[0].resetPageNumber);
    ASSERT_EQ(back.groups[0].footer.items.size(), 1u);
    const ReportItem &item = back.groups[0].footer.items[0];
    EXPECT_EQ(item.rect, sum.rect);
    EXPECT_EQ(item.font, sum.font);
    EXPECT_EQ(item.align, ReportAlign::Right);
    EXPECT_EQ(item.mask, sum.mask);
    EXPECT_EQ(item.printWhen, sum.printWhen);
    EXPECT_TRUE(item.suppressRepeats && item.stretch);
    ASSERT_EQ(back.summary.items.size(), 2u);
    // Items keep the order in which they were added, so the label is item 0 and the box item 1.
    EXPECT_EQ(back.summary.items[0].text, label.text);
    EXPECT_EQ(back.summary.items[1].kind, ReportItemKind::Box);
    EXPECT_EQ(back.summary.items[1].penWidth, 2);
}

}  // namespace
}  // namespace tav
