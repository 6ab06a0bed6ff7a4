// One two-page report through every file renderer, each output read back by
// an outside reader (libtiff and tiffinfo, Python's html.parser, unrtf) or
// compared with bytes worked out by hand.

#include "tool_output.h"
#include "report_fixture.h"

#include "platform/report/report_layout.h"
#include "platform/report/report_renderers.h"
#include "platform/report/report_tiff.h"
#include "platform/test_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tiffio.h>

namespace tav {
namespace {

using test::runTool;

using test::band;
using test::fieldItem;
using test::label;

// Each test starts from the same finished document: SetUp saves a logo, builds a grouped design
// over three rows and lays it out once as two pages. The tests send that document to a renderer
// chosen by key, writing into a temporary folder of their own. The checks then go back from the
// file to the document: plain text against exact bytes, HTML and RTF against the pages' own texts,
// TIFF by size and dark pixels. The last test turns to refusals and to what they leave in the
// folder.
class ReportFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::qtApp();
        ASSERT_TRUE(dir_.isValid());
        // Positions on whole cells of the 10 x 6 per inch grid (7.2 x 12 points).
        ReportDesign design;
        // 36 points are 5 cells and 24 points are 2 lines. The byte comparison rests on these
        // margins and the positions below, so moving an item moves its expected column or line.
        design.page.leftMargin = design.page.rightMargin = 36;
        design.page.topMargin = design.page.bottomMargin = 24;
        // s starts again with each town and r runs to the end: amounts 1 and 2 for Bp and 3 for Gy
        // give s = 3 in both group footers and r = 6 in the summary.
        design.calculations = {{QStringLiteral("s"), ReportCalcKind::Sum, QStringLiteral("q1.ertek"), ReportReset::Group, QStringLiteral("varos")},
                               {QStringLiteral("r"), ReportCalcKind::Sum, QStringLiteral("q1.ertek"), ReportReset::Report, {}}};
        // The box is 20 cells wide for 8 letters, so centring leaves 6 cells in front; with the
        // margin of 5 the text starts after 11 spaces.
        ReportItem title = label(QStringLiteral("Lista őű"), 0, 144);
        title.align = ReportAlign::Center;
        title.font.size = 14;
        title.font.bold = true;
        ReportItem logo;
        logo.kind = ReportItemKind::Image;
        logo.file = QStringLiteral("logo.png");
        logo.rect = QRectF(288, 0, 72, 24);
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        // The picture must be on disk before the layout runs. design.folder is set by hand because
        // this design was not read from a template file.
        ASSERT_TRUE(picture.save(dir_.filePath(QStringLiteral("logo.png"))));
        design.folder = dir_.path();
        design.pageHeader = band({title, logo}, 24);
        ReportItem amount = fieldItem("q1.ertek", 72, 72);
        // The box ends 20 cells into the body, so the last digit stands in column 24 counted from
        // 0, directly before the street in column 25.
        amount.align = ReportAlign::Right;
        design.detail = band({fieldItem("q1.varos", 0, 72), amount, fieldItem("q1.ut", 144, 72)}, 12);
        ReportItem groupSum = fieldItem("s", 72, 72);
        groupSum.align = ReportAlign::Right;
        ReportGroup town;
        town.name = QStringLiteral("varos");
        town.keys = QStringList{QStringLiteral("q1.varos")};
        town.newPage = true;
        town.footer = band({groupSum}, 12);
        design.groups.push_back(town);
        ReportItem total = fieldItem("r", 72, 72);
        total.align = ReportAlign::Right;
        design.summary = band({label(QStringLiteral("Összesen"), 0, 72), total}, 12);
        design.pageFooter = band({fieldItem("ALLTRIM(STR(_pageno)) + '. oldal'", 0, 72)}, 12);

        // Rows of one town stand together, as a group breaks when its key changes. One street
        // would act as markup in HTML, another needs letters outside Latin-1.
        auto scope = test::townScope({{"Bp", "<b>&", 1}, {"Bp", "őű", 2}, {"Gy", "x", 3}});
        IoResult<ReportDocument> laid = layoutReport(design, *scope);
        ASSERT_TRUE(laid.ok()) << laid.error().toStdString();
        document_ = laid.value();
        ASSERT_EQ(document_.pageCount(), 2);
    }

    // Returns the path even when writing failed: the failure is recorded and the test goes on. The
    // empty third argument leaves the page range at its default, which takes in both pages.
    QString write(const char *key, const char *name)
    {
        const QString path = dir_.filePath(QString::fromUtf8(name));
        const IoStatus written = reportFileRenderer(QString::fromUtf8(key))(document_, path, {});
        EXPECT_TRUE(written.ok()) << written.error().toStdString();
        return path;
    }

    QTemporaryDir dir_;
    ReportDocument document_;
};

TEST_F(ReportFiles, PlainTextIsTheCharacterGridInCodePage1250)
{
    // Worked out by hand: the body starts in column 5 and on line 2; the page
    // footer's top (841.89 - 24 - 12 points) falls on line 67.
    auto page = [](std::vector<std::pair<int, QByteArray>> lines) {
        // Rows count from 0 and must be given in rising order, since gaps are filled forwards
        // only. Rows 2 and 4 give two empty lines, a text, one empty line and the next text.
        QByteArray out;
        int next = 0;
        for (const auto &[row, text] : lines) {
            for (; next < row; ++next)
                out += "\r\n";
            out += text + "\r\n";
            ++next;
        }
        return out + "\f";
    };
    const QByteArray expected =
        page({{2, "           Lista \xF5\xFB"},
              {4, "     Bp                 1<b>&"},
              {5, "     Bp                 2\xF5\xFB"},
              {6, "                        3"},
              {67, "     1. oldal"}})
        + page({{2, "           Lista \xF5\xFB"},
                {4, "     Gy                 3x"},
                {5, "                        3"},
                {6, "     \xD6sszesen           6"},
                {67, "     2. oldal"}});
    EXPECT_EQ(test::readFile(write("text", "LISTA.txt")), expected);
}

// The script opens a list at each div of class page and collects the texts that follow, so title
// and style in the head are dropped. HTMLParser decodes character references, which lets the texts
// be compared as they are.
TEST_F(ReportFiles, HtmlTextsReadByAnOutsideParserMatchThePages)
{
    const QString html = write("html", "MyReport.html");
    const QString script = QStringLiteral(R"(
import sys, html.parser
class P(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(); self.pages = []; self.depth = 0; self.tags = set()
    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)
        if tag == 'div':
            self.depth += 1
            if ('class', 'page') in attrs: self.pages.append([]); self.page_depth = self.depth
    def handle_endtag(self, tag):
        if tag == 'div': self.depth -= 1
    def handle_data(self, data):
        if self.pages and data.strip(): self.pages[-1].append(data)
p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read())
print('tags:' + ','.join(sorted(p.tags)))
for page in p.pages: print('\x1f'.join(page))
)");
    const QString out = runTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, html});
    QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << out.toStdString();
    // A street written unescaped would add the tag b to this list.
    EXPECT_EQ(lines[0], QStringLiteral("tags:body,div,head,html,img,meta,style,title")) << "no markup from the data";
    for (int p = 0; p < 2; ++p)
        EXPECT_EQ(lines[p + 1].split(QChar(0x1f)), document_.pages[std::size_t(p)].texts());
    EXPECT_TRUE(test::readFile(html).contains("data:image/png;base64,"));
}

// One position moves through the output of unrtf: each text has to be found after the end of the
// one before it, across both pages.
TEST_F(ReportFiles, RtfReadsBackInOrderWithTheAccentedLetters)
{
    const QString doc = write("doc", "LISTA.DOC");
    EXPECT_TRUE(test::readFile(doc).startsWith("{\\rtf1"));
    // unrtf's text mode has no way to print a letter beyond its code page: a
    // configuration of its own prints them as numbered references, turned back here.
    const QString conf = dir_.filePath(QStringLiteral("unrtf"));
    // The stock configuration is copied whole so that the folder given with -P also holds the
    // files beside text.conf.
    QDir().mkpath(conf);
    for (const QString &name : QDir(QStringLiteral("/usr/share/unrtf")).entryList(QDir::Files))
        QFile::copy(QStringLiteral("/usr/share/unrtf/") + name, conf + QLatin1Char('/') + name);
    QFile textConf(conf + QStringLiteral("/text.conf"));
    ASSERT_TRUE(textConf.open(QIODevice::Append));
    textConf.write("unisymbol_print\n\t&#%;\n");
    textConf.close();
    QString text = runTool(QStringLiteral("unrtf"), {QStringLiteral("-P"), conf, QStringLiteral("--text"), doc});
    static const QRegularExpression reference(QStringLiteral("&#(\\d+);"));
    // ő comes out as &#337; and turns back into one character. The search starts anew each time
    // because the old positions no longer fit the shortened text.
    for (QRegularExpressionMatch m = reference.match(text); m.hasMatch(); m = reference.match(text))
        text.replace(m.capturedStart(), m.capturedLength(), QChar(m.captured(1).toInt()));
    EXPECT_TRUE(text.contains(QStringLiteral("őű")));
    qsizetype at = 0;
    for (const ReportPage &page : document_.pages) {
        for (const QString &expected : page.texts()) {
            const qsizetype found = text.indexOf(expected, at);
            EXPECT_GE(found, 0) << expected.toStdString() << " after " << at << "\n" << text.toStdString();
            if (found >= 0)
                at = found + expected.size();
        }
    }
}

// A4 is 595.28 x 841.89 points; times 200/72 that is 1653.5 x 2338.6, rounded to 1654 x 2339
// pixels.
TEST_F(ReportFiles, TiffHasAnA4PageAt200DpiPerDirectory)
{
    const QString tif = write("tiff", "MyReport.tif");
    int code = -1;
    runTool(QStringLiteral("tiffinfo"), {tif}, &code);
    EXPECT_EQ(code, 0);
    TIFF *tiff = TIFFOpen(QFile::encodeName(tif).constData(), "r");
    ASSERT_NE(tiff, nullptr);
    int directories = 0;
    // TIFFOpen already stands on the first directory, so the body runs before TIFFReadDirectory
    // moves on; that call returns 0 after the last one.
    do {
        ++directories;
        // TIFFGetField takes variable arguments, so each variable must have the exact type libtiff
        // writes for its tag.
        std::uint32_t width = 0, height = 0;
        float xres = 0;
        std::uint16_t compression = 0;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &xres);
        TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
        EXPECT_EQ(width, 1654u);
        EXPECT_EQ(height, 2339u);
        EXPECT_EQ(xres, 200.f);
        EXPECT_EQ(compression, COMPRESSION_LZW);
        if (directories == 1) {
            // The title stands at 36..180 x 24..36 points: some pixels there are dark.
            std::vector<std::uint8_t> row(TIFFScanlineSize(tiff));
            int dark = 0;
            // In pixels these are rows 66 to 99 and columns 100 to 499, as 24 * 200 / 72 is cut
            // down to 66. Indexing by x counts on one byte a pixel.
            for (std::uint32_t y = 24 * 200 / 72; y < 36 * 200 / 72; ++y) {
                TIFFReadScanline(tiff, row.data(), y);
                for (std::uint32_t x = 36 * 200 / 72; x < 180 * 200 / 72; ++x)
                    dark += row[x] < 128;
            }
            EXPECT_GT(dark, 100);
        }
    } while (TIFFReadDirectory(tiff));
    TIFFClose(tiff);
    EXPECT_EQ(directories, 2);
    EXPECT_LT(QFileInfo(tif).size(), 400 * 1024) << "a sensible size";
}

// A path below a plain file cannot be created whatever rights the user has, while root could still
// write to a protected folder.
TEST_F(ReportFiles, AFolderThatCannotTakeTheFileGivesAnErrorAndNoFile)
{
    const QString notAFolder = dir_.filePath(QStringLiteral("zart"));
    ASSERT_TRUE(test::writeFile(notAFolder, "x"));
    for (const QString &key : reportFileRendererKeys()) {
        SCOPED_TRACE(key.toStdString());
        const IoStatus written = reportFileRenderer(key)(document_, notAFolder + QStringLiteral("/out"), {});
        EXPECT_FALSE(written.ok());
        EXPECT_FALSE(written.error().isEmpty());
        // This path is writable, so the refusal comes from the range: the document ends at page 2.
        EXPECT_FALSE(reportFileRenderer(key)(document_, dir_.filePath(QStringLiteral("x")), {3, 4}).ok()) << "no pages in the range";
    }
    // Hidden files are listed too, so a temporary file left by a failed write would show.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("logo.png"), QStringLiteral("zart")}));
}

}  // namespace
}  // namespace tav
