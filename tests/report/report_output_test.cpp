// The painter outputs of one laid-out report: printer runs, PDF files, the preview.

#include "tool_output.h"
#include "report_fixture.h"

#include "platform/report/report_layout.h"
#include "platform/report/report_preview.h"
#include "platform/report/report_runner.h"
#include "platform/report/report_template.h"
#include "platform/test_files.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tav {
namespace {

using test::pdfPages;
using test::runTool;

// SetUp lays out six pages with one numbered row each, and the tests take the runner's document to
// a printer, a PDF file or a preview dialog. The number on a page tells which part of a range
// arrived. The order is design, then run, then output. PDFs are read back with outside tools for
// page count and text. The last test fills a second runner from a template file and runs it over
// the same rows.
class ReportOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::qtApp();
        ASSERT_TRUE(dir_.isValid());
        // Six pages of one row each, the row's number on it.
        scope_ = test::townScope({{"", "", 1}, {"", "", 2}, {"", "", 3}, {"", "", 4}, {"", "", 5}, {"", "", 6}});
        // A height of 40 less two margins of 10 leaves 20 points, exactly one detail band, so each
        // row gets a page to itself.
        ReportDesign design = test::smallPageDesign(40);
        design.detail = test::band({test::fieldItem("'sor ' + ALLTRIM(STR(q1.ertek))")}, 20);
        runner_.setDesign(design);
        ASSERT_TRUE(runner_.run(*scope_).ok());
        ASSERT_EQ(runner_.document().pageCount(), 6);
    }

    QTemporaryDir dir_;
    std::shared_ptr<DataScope> scope_;
    ReportRunner runner_;
};

TEST_F(ReportOutput, EachCopyIsARunOfItsOwnOverTheRange)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    QStringList runs;
    ReportPrintOptions options;
    options.pages = {2, 4};
    options.copies = 3;
    // Called before each run, it gives the printer a new file name, so that a copy does not
    // overwrite the one before and can be read by itself.
    options.beforeCopy = [&](int copy) {
        runs << dir_.filePath(QStringLiteral("run%1.pdf").arg(copy));
        printer.setOutputFileName(runs.back());
    };
    ASSERT_TRUE(runner_.print(printer, options).ok());
    ASSERT_EQ(runs.size(), 3);
    for (const QString &run : runs) {
        SCOPED_TRACE(run.toStdString());
        EXPECT_EQ(pdfPages(run), 3);
        // simplified turns the line ends and form feeds between pages into single spaces, so one
        // comparison covers both the range 2 to 4 and its order.
        const QString text = runTool(QStringLiteral("pdftotext"), {run, QStringLiteral("-")}).simplified();
        EXPECT_EQ(text, QStringLiteral("sor 2 sor 3 sor 4"));
    }
}

TEST_F(ReportOutput, PdfKeepsTextAndAFailedWriteLeavesNothing)
{
    const QString pdf = dir_.filePath(QStringLiteral("x.frx.pdf"));
    // An upper end of 0 leaves the range open, so this writes pages 5 and 6. The key is PDF here
    // and pdf below: case makes no difference.
    ASSERT_TRUE(runner_.writeFile(QStringLiteral("PDF"), pdf, {5, 0}).ok());
    EXPECT_EQ(pdfPages(pdf), 2);
    EXPECT_EQ(runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified(), QStringLiteral("sor 5 sor 6"));

    // A folder that cannot take the file, whoever runs the test: its name is a plain file's.
    const QString notAFolder = dir_.filePath(QStringLiteral("zart"));
    ASSERT_TRUE(test::writeFile(notAFolder, "x"));
    const IoStatus refused = runner_.writeFile(QStringLiteral("pdf"), notAFolder + QStringLiteral("/r.pdf"));
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().startsWith(QStringLiteral("A fájl nem írható: ") + notAFolder)) << refused.error().toStdString();
    // Hidden files are listed as well, so a partial or temporary file from the refused write would
    // be seen.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("x.frx.pdf"), QStringLiteral("zart")}));

    EXPECT_FALSE(runner_.writeFile(QStringLiteral("pdf"), pdf, {7, 9}).ok()) << "a range past the last page";
    EXPECT_EQ(runner_.writeFile(QStringLiteral("xyz"), pdf).error(), QStringLiteral("Ismeretlen riport kimenet: xyz"));
}

TEST_F(ReportOutput, PreviewShowsEveryPageUnderItsTitle)
{
    // No parent is given, so the unique_ptr owns the dialog.
    std::unique_ptr<QDialog> preview(runner_.preview(QStringLiteral("Szemle")));
    preview->show();
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Szemle"));
    // The count is awaited with events running, so it may be reached some time after show.
    EXPECT_TRUE(test::processEventsUntil([&] { return static_cast<ReportPreviewDialog *>(preview.get())->pageCount() == 6; }));

    // A range end beyond the document is cut: 5 to 9999 gives pages 5 and 6.
    const struct {
        ReportPageRange range;
        int pages;
    } ranges[] = {{{2, 3}, 2}, {{5, 9999}, 2}, {{1, 1}, 1}};
    for (const auto &r : ranges) {
        std::unique_ptr<QDialog> part(runner_.preview(QStringLiteral("Szemle"), nullptr, r.range));
        part->show();
        EXPECT_TRUE(test::processEventsUntil([&] { return static_cast<ReportPreviewDialog *>(part.get())->pageCount() == r.pages; }))
            << r.range.from << "-" << r.range.to;
    }
}

TEST_F(ReportOutput, TemplatesAreFoundWithoutRegardToCaseAndPicturesBesideThem)
{
    const QString riport = dir_.filePath(QStringLiteral("riport"));
    QDir().mkpath(riport);
    QImage logo(20, 10, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(riport + QStringLiteral("/Logo.PNG")));
    ReportDesign design = test::smallPageDesign(100);
    ReportItem picture;
    picture.kind = ReportItemKind::Image;
    // The case differs from Logo.PNG on disk, so a plain open would miss it on a case-sensitive
    // file system.
    picture.file = QStringLiteral("logo.png");
    picture.rect = QRectF(0, 0, 40, 20);
    design.title = test::band({picture}, 20);
    ASSERT_TRUE(test::writeFile(riport + QStringLiteral("/Partner.FRX"), writeReportTemplate(design)));

    // The template lies in the second folder and is asked for in other case and without its
    // extension. The answer is the path as it stands on disk.
    const std::optional<QString> found = findReportTemplate(QStringLiteral("PARTNER"), {dir_.path(), riport});
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, riport + QStringLiteral("/Partner.FRX"));
    EXPECT_EQ(findReportTemplate(QStringLiteral("partner.frx"), {riport}), found);
    EXPECT_FALSE(findReportTemplate(QStringLiteral("nincs"), {dir_.path(), riport}).has_value());

    ReportRunner runner;
    // The picture is looked for in the folder of the loaded template, which is why the design
    // needs no folder of its own.
    ASSERT_TRUE(runner.load(*found).ok());
    ASSERT_TRUE(runner.run(*scope_).ok());
    const auto &placed = std::get<ReportPicture>(runner.document().pages[0].items[0]);
    EXPECT_EQ(placed.image.pixelColor(5, 5), QColor(Qt::red));

    // The runner is still loaded but fails once the file is gone: pictures are read on each run,
    // not kept from an earlier one.
    QFile::remove(riport + QStringLiteral("/Logo.PNG"));
    const IoStatus missing = runner.run(*scope_);
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().startsWith(QStringLiteral("A riport képe nem olvasható: "))) << missing.error().toStdString();
}

}  // namespace
}  // namespace tav
