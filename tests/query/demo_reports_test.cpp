// The demo's report templates as a user gets them: stored zipped in the
// server's `ebriport`, fetched through the local cache copy, rendered over
// the demo data to PDF.

#include "../foundation/form_fixture.h"
#include "../report/tool_output.h"
#include "db/test_database.h"
#include "demo/demo_folder.h"
#include "demo/demo_reports.h"
#include "foundation/call_sql.h"
#include "foundation/local_cache.h"
#include "foundation/report_files.h"
#include "foundation/sql_connection.h"
#include "platform/report/report_runner.h"
#include "platform/rows/data_scope.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

namespace tav {
namespace {

// Renders two demo report templates to PDF and checks the output as text and as pixels. SetUp
// fills a SQLite test database with the demo schema and data, stores every template's archive as a
// row of `ebriport`, then opens the connection and calls susex on that table. A test puts the rows
// to print into `scope_`; renderPdf then fetches the template into the working folder, finds it
// there and runs it over the same scope. The PDF is searched for expected text, and firstPage
// turns its first page into an image.
class DemoTemplates : public testing::FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        database_.sqlite(demo::demoSchemaSql());
        database_.sqlite(demo::demoDataSql());
        // The archive goes in as a blob literal: each byte becomes two hex digits, so 0x50 is
        // written as 50 and binary content needs no escaping. The name is inserted as it stands,
        // so it must not contain an apostrophe.
        for (const QString &name : demo::demoReportNames())
            database_.sqlite(QStringLiteral("insert into ebriport (riportnev, frx) values ('%1', X'%2');")
                                 .arg(name, QString::fromLatin1(demo::demoReportArchive(name).value().toHex())));
        ASSERT_TRUE(openServerConnection(database_.dataSource()).ok());
        ASSERT_TRUE(susex(SqlCaller{scope_.get(), nullptr}, QStringLiteral("ebriport")));
    }
    void TearDown() override
    {
        // googletest calls TearDown even after a failed assertion in SetUp. The connection closes
        // here before `database_` is destroyed with the fixture.
        sql_disconnect();
        FormTest::TearDown();
    }
    // The template fetched into the working folder, laid out over the scope, as PDF.
    QString renderPdf(const QString &name)
    {
        // EXPECT is used throughout because ASSERT macros return without a value and so cannot be
        // used in a function returning QString.
        EXPECT_TRUE(riport_down_load(*scope_, name.toUpper() + QStringLiteral(".FRX")));
        const std::optional<QString> path = findReportTemplate(name, {folder()});
        EXPECT_TRUE(path.has_value());
        if (!path)
            return {};
        ReportRunner runner;
        IoStatus status = runner.load(*path);
        // Each step runs only if the one before succeeded, so `status` keeps the first error for
        // the single check below.
        if (status)
            status = runner.run(*scope_);
        if (status)
            status = runner.writeFile(QStringLiteral("pdf"), *path + QStringLiteral(".pdf"));
        EXPECT_TRUE(status.ok()) << status.error().toStdString();
        return *path + QStringLiteral(".pdf");
    }
    // The first page at 50 dpi, also kept among the build's screenshots.
    QImage firstPage(const QString &pdf, const QString &shot)
    {
        const QString stem = QDir(folder()).filePath(QStringLiteral("lap"));
        test::runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-f"),
                                                  QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, stem});
        // pdftoppm appends the page number to the stem, padded according to the page count, so the
        // name may be lap-1.png or lap-01.png and is found by pattern.
        const QStringList pngs = QDir(folder()).entryList({QStringLiteral("lap*.png")}, QDir::Files);
        if (pngs.isEmpty())
            return {};
        const QString png = QDir(folder()).filePath(pngs.first());
        const QString shots = QStringLiteral(TAV_BINARY_DIR "/screenshots");
        QDir().mkpath(shots);
        // QFile::copy does not overwrite, so the picture of an earlier run has to go first.
        QFile::remove(QDir(shots).filePath(shot));
        QFile::copy(png, QDir(shots).filePath(shot));
        QImage image(png);
        // The image is already in memory; a page left here could be picked up by the next pattern
        // search.
        QFile::remove(png);
        return image;
    }

    db::test::TestDatabase database_;
    std::shared_ptr<DataScope> scope_ = std::make_shared<DataScope>();
};

TEST_F(DemoTemplates, ThePartnerListComesZippedWithItsLogoAndRenders)
{
    ASSERT_TRUE(call_sql(SqlCaller{scope_.get(), nullptr}, QStringLiteral("select * from partner order by kod"), QStringLiteral("q1")));
    const QString pdf = renderPdf(QStringLiteral("partner"));
    EXPECT_TRUE(QFile::exists(QDir(folder()).filePath(QStringLiteral("logo.png")))) << "the picture comes with its template";
    const QString text = test::pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Partnerek")));
    EXPECT_TRUE(text.contains(QStringLiteral("Hitelkeret")));
    EXPECT_TRUE(text.contains(QStringLiteral("200 partner"))) << "the summary counts every partner";
    EXPECT_TRUE(text.contains(QStringLiteral("1. oldal")) && text.contains(QStringLiteral("2. oldal")));
    const QImage page = firstPage(pdf, QStringLiteral("demo_partner.png"));
    ASSERT_FALSE(page.isNull());
    // The logo's ring, top left within the margins.
    bool inked = false;
    // At 50 dpi a pixel is about 0.5 mm, so 25 to 54 spans roughly 13 to 28 mm from the left and
    // top edges. White is 255; one pixel darker than 200 ends both loops.
    for (int y = 25; y < 55 && !inked; ++y)
        for (int x = 25; x < 55 && !inked; ++x)
            inked = qGray(page.pixel(x, y)) < 200;
    EXPECT_TRUE(inked);
}

TEST_F(DemoTemplates, TheChartTemplatePrintsTitleDescriptionAndThePicture)
{
    QImage chart(400, 240, QImage::Format_RGB32);
    // The colour is 32, 96, 192 in decimal, within the bounds checked at the end: red below 100,
    // blue above 150.
    chart.fill(QColor(0x20, 0x60, 0xc0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    chart.save(&buffer, "PNG");
    auto graftmp = scope_->create(QStringLiteral("graftmp"), {Field{QStringLiteral("gen1"), Type::General, 4}});
    graftmp->appendBlank();
    graftmp->replace(QStringLiteral("gen1"), Value::binary(png, Type::General));
    auto grafikon = scope_->create(QStringLiteral("grafikon"), {Field{QStringLiteral("cim"), Type::Character, 100},
                                                               Field{QStringLiteral("duma"), Type::Character, 60}});
    grafikon->append({Value::character(QStringLiteral("Havi forgalom")), Value::character(QStringLiteral("A számlák összege hónaponként"))});
    // Two sets now exist in the scope; the one with the picture is made current before the report
    // runs.
    scope_->select(QStringLiteral("graftmp"));

    const QString pdf = renderPdf(QStringLiteral("stat1"));
    const QString text = test::pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Havi forgalom")));
    EXPECT_TRUE(text.contains(QStringLiteral("A számlák összege hónaponként")));
    const QImage page = firstPage(pdf, QStringLiteral("demo_stat1.png"));
    ASSERT_FALSE(page.isNull());
    // The middle of the page is the chart's blue, not paper.
    const QColor middle = page.pixelColor(page.width() / 2, page.height() / 2);
    // White paper has blue 255 and would pass the blue check alone, so the red limit rules it out;
    // the blue limit rules out black.
    EXPECT_LT(middle.red(), 100);
    EXPECT_GT(middle.blue(), 150);
}

}  // namespace
}  // namespace tav
