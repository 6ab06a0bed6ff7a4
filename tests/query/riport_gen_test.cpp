// The list report generator: a report1 made from work tables, run to PDF and read back.

#include "query/riport_gen.h"

#include "platform/ui/scripted_ui_host.h"
#include "query/special_programs.h"

#include "platform/qt_app.h"
#include "platform/report/report_runner.h"
#include "platform/report/report_template.h"
#include "platform/result_set_fixture.h"
#include "platform/rows/data_scope.h"
#include "platform/state/clock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tav {
namespace {

using testing::chr;
using testing::field;

// The part of a `_kivmezo` row that differs between the test's columns. SetUp fills the rest with
// the same values for each row: Arial 9, not bold, interval 600 and no page breaks.
struct ColumnRow {
    const char *pozjel;
    const char *field_name;
    const char *field_type;
    const char *lekfej;
    const char *picturepar;
    const char *group;
    int width;
    int totaltype;
    int totaltype2;
    bool noreprint;
};

// Gives each test the four tables the generator reads (`_kivmezo`, `_lek`, `def_rep` and `q1`) in
// a fresh scope, and a temporary folder for the generated template. Tests change or close single
// tables to reach the other paths.
class RiportGen : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::qtApp();
        ASSERT_TRUE(dir_.isValid());
        scope_ = std::make_shared<DataScope>();
        auto kivmezo = ResultSet::create(
            QStringLiteral("_kivmezo"),
            {field("pozjel", Type::Character, 1), field("field_name", Type::Character, 10), field("field_type", Type::Character, 1),
             field("lekfej", Type::Character, 25), field("picturepar", Type::Character, 20), field("_group", Type::Character, 1),
             field("fontname", Type::Character, 25), field("fontsize", Type::Numeric, 2), field("fontbold", Type::Numeric, 1),
             field("width", Type::Numeric, 5), field("alighment", Type::Numeric, 1), field("interval", Type::Numeric, 4),
             field("noreprint", Type::Logical, 1), field("totaltype", Type::Numeric, 1), field("totaltype2", Type::Numeric, 1),
             field("pagebreak", Type::Logical, 1), field("resetpage", Type::Logical, 1)});
        // Stored out of print order on purpose. By `pozjel` the sequence is varos (A), nev (B),
        // osszeg (C), nulla (D). `rejtett` has a blank `pozjel` and `nulla` has width 0; the PDF
        // test expects neither heading in the report.
        const ColumnRow columns[] = {
            {"C", "osszeg", "Y", "Összeg", "#99,999,999", "", 9000, 2, 2, false},
            {"", "rejtett", "C", "Rejtett", "", "", 9000, 0, 0, false},
            {"A", "varos", "C", "Város", "", "A", 9000, 0, 0, true},
            {"D", "nulla", "C", "Nulla széles", "", "", 0, 0, 0, false},
            {"B", "nev", "C", "Név", "", "", 12000, 0, 1, false},
        };
        // Values go in by position, so these seventeen must follow the order of the field list
        // above; a field added there needs its value at the same place here.
        for (const ColumnRow &c : columns)
            kivmezo->append({chr(c.pozjel), chr(c.field_name), chr(c.field_type), chr(c.lekfej), chr(c.picturepar), chr(c.group), chr("Arial"),
                             Value::number(9), Value::number(0), Value::number(c.width), Value::number(0), Value::number(600),
                             Value::logical(c.noreprint), Value::number(c.totaltype), Value::number(c.totaltype2), Value::logical(false),
                             Value::logical(false)});
        scope_->open(kivmezo, QStringLiteral("_kivmezo"));

        auto lek = ResultSet::create(QStringLiteral("_lek"), {field("fejlec", Type::Character, 40), field("lap_irany", Type::Numeric, 1),
                                                              field("datum", Type::Numeric, 1), field("ido", Type::Numeric, 1),
                                                              field("szuro", Type::Memo, 10)});
        // The single settings row: title, page direction, date, time and the filter text that is
        // expected on the first page. The landscape test changes `lap_irany` from 1 to 2.
        lek->append({chr("Partnerek forgalma"), Value::number(1), Value::number(1), Value::number(1), Value::memo(QStringLiteral("Város kezdete B vagy G"))});
        scope_->open(lek, QStringLiteral("_lek"));

        auto defRep = ResultSet::create(QStringLiteral("def_rep"), {field("field_name", Type::Character, 10), field("fontname", Type::Character, 25),
                                                                    field("fontsize", Type::Numeric, 2), field("fontbold", Type::Numeric, 1)});
        // Only the fonts of the title and the headings are given here; those of the columns stand
        // in `_kivmezo` itself.
        defRep->append({chr("TITLE"), chr("Times New Roman"), Value::number(14), Value::number(1)});
        defRep->append({chr("HEADER"), chr("Arial"), Value::number(10), Value::number(1)});
        scope_->open(defRep, QStringLiteral("def_rep"));

        auto q1 = ResultSet::create(QStringLiteral("q1"), {field("varos", Type::Character, 10), field("nev", Type::Character, 20),
                                                           field("osszeg", Type::Currency, 12), field("rejtett", Type::Character, 5),
                                                           field("nulla", Type::Character, 5)});
        // Rows of one town are contiguous, as grouping needs. The sums follow from the split: 40
        // rows of 1,234,567 make 49,382,680 for Bp, 30 rows of 1,000 make 30,000 for Gy, and
        // together they are 49,412,680. Seventy rows also push the report past one page.
        for (int i = 0; i < 70; ++i) {
            const bool bp = i < 40;
            q1->append({chr(bp ? "Bp" : "Gy"), Value::character(QStringLiteral("Partner %1").arg(i + 1)),
                        Value::currency(Decimal::fromInt(bp ? 1234567 : 1000)), chr("titok"), chr("nulla")});
        }
        scope_->open(q1, QStringLiteral("q1"));
    }

    // The text of one PDF page as pdftotext gives it.
    static QString pdfPage(const QString &pdf, int page)
    {
        // The same number as first and last page limits the output to that page, and `-layout`
        // keeps the columns side by side as printed.
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                                              QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QTemporaryDir dir_;
    std::shared_ptr<DataScope> scope_;
};

TEST_F(RiportGen, Report1ToPdfShowsTitleDateHeadingsMaskedValuesAndSums)
{
    // Fixes the printed date. The seconds (12) are set but not expected in the heading, which
    // reads "2026.03.15 10:30".
    TestClock clock(QDateTime(QDate(2026, 3, 15), QTime(10, 30, 12)));
    // The generator only writes the template; loading it back into a runner below checks that the
    // file is complete enough to run.
    ASSERT_TRUE(riport_gen(*scope_, dir_.path()).ok());
    const QString frx = dir_.filePath(QStringLiteral("report1.frx"));
    ReportRunner runner;
    const IoStatus loaded = runner.load(frx);
    ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
    const IoStatus ran = runner.run(*scope_);
    ASSERT_TRUE(ran.ok()) << ran.error().toStdString();
    const int pages = runner.document().pageCount();
    // With a single page the loop below could not show that title and headings are repeated.
    ASSERT_GE(pages, 2);
    const QString pdf = frx + QStringLiteral(".pdf");
    ASSERT_TRUE(runner.writeFile(QStringLiteral("pdf"), pdf).ok());

    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const QString text = pdfPage(pdf, page);
        for (const QString &expected : {QStringLiteral("Partnerek forgalma"), QStringLiteral("2026.03.15 10:30"), QStringLiteral("Város"),
                                        QStringLiteral("Név"), QStringLiteral("Összeg"), QStringLiteral("%1. oldal").arg(page)})
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
        // "Rejtett" and "Nulla széles" are headings and "titok" is data, so both the caption and
        // the values of a left-out column are looked for.
        EXPECT_FALSE(text.contains(QStringLiteral("Rejtett")) || text.contains(QStringLiteral("Nulla széles")) || text.contains(QStringLiteral("titok")));
    }
    const QString first = pdfPage(pdf, 1);
    EXPECT_TRUE(first.contains(QStringLiteral("Város kezdete B vagy G")));
    // 1234567 through the mask `#99,999,999`, which brings in the thousands separators.
    EXPECT_TRUE(first.contains(QStringLiteral("1,234,567")));
    // `noreprint` is set for `varos`, so the group of 40 rows shows its town once on the page.
    EXPECT_EQ(first.count(QStringLiteral("Bp")), 1) << "the town is not repeated within its group";
    // The group sums are searched in the joined text because the page on which a group ends
    // depends on the layout.
    QString all;
    for (int page = 1; page <= pages; ++page)
        all += pdfPage(pdf, page);
    EXPECT_TRUE(all.contains(QStringLiteral("49,382,680"))) << "the Bp group's sum";
    EXPECT_TRUE(all.contains(QStringLiteral("30,000"))) << "the Gy group's sum";
    const QString last = pdfPage(pdf, pages);
    EXPECT_TRUE(last.contains(QStringLiteral("Összesen")));
    // `osszeg` has 2 in both total columns, and the test expects a sum after each group as well as
    // one at the end of the report.
    EXPECT_TRUE(last.contains(QStringLiteral("49,412,680"))) << "the report's sum";
    EXPECT_TRUE(last.contains(QRegularExpression(QStringLiteral("\\b70\\b")))) << "the count of names";

    // Pictures of the pages for a look by eye.
    const QString shots = QStringLiteral(TAV_BINARY_DIR "/screenshots");
    // pdftoppm does not create folders, so the target must exist first. It adds "-1.png" and so on
    // to the given prefix, which is where the checked name comes from.
    QDir().mkpath(shots);
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), pdf, shots + QStringLiteral("/riport_gen_report1")});
    EXPECT_TRUE(QFile::exists(shots + QStringLiteral("/riport_gen_report1-1.png")));
}

TEST_F(RiportGen, LandscapeNarrowsAWideRowAndMissingTablesAreNamed)
{
    // `replace` writes to the current row, so each table is put on its first row before it is
    // changed. In `_kivmezo` that is `osszeg`, first as stored though not as printed.
    auto lek = scope_->set(QStringLiteral("_lek"));
    lek->goTop();
    lek->replace(QStringLiteral("lap_irany"), Value::number(2));
    auto kivmezo = scope_->set(QStringLiteral("_kivmezo"));
    kivmezo->goTop();
    // 99999 is the largest value the five-digit `width` field can hold, far wider than the other
    // columns at 9000 and 12000.
    kivmezo->replace(QStringLiteral("width"), Value::number(99999));
    // Builds the design in memory and writes no file, which is why the last check can still expect
    // that `report1.frx` is absent.
    const IoResult<ReportDesign> design = riport_design(*scope_);
    ASSERT_TRUE(design.ok());
    EXPECT_TRUE(design.value().page.landscape);
    double right = 0;
    // Takes the rightmost edge of the detail items, wherever the widened column stands in the row.
    for (const ReportItem &item : design.value().detail.items)
        right = std::max(right, item.rect.right());
    // The two limits together say that the row is narrowed to fill the page body exactly, within
    // 0.01: not running over it, and not shrunk further than needed.
    EXPECT_LE(right, design.value().page.bodyWidth() + 0.01);
    EXPECT_GT(right, design.value().page.bodyWidth() - 0.01);

    // With `_lek` gone the generator must stop before writing, and the error names the table it
    // lacked.
    scope_->close(QStringLiteral("_lek"));
    EXPECT_EQ(riport_gen(*scope_, dir_.path()).error(), QStringLiteral("A riport generálásához hiányzik a(z) _lek munkatábla."));
    EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("report1.frx"))));
}

TEST_F(RiportGen, TheBuildersRunReachesItAndAFailureIsShown)
{
    // Another test of the program may have registered it already (the query forms do).
    registerRiportGen();
    ASSERT_TRUE(SpecialPrograms::instance().contains(QStringLiteral("riport_gen")));
    // The failure is shown through the current UI host, so the scripted one takes its place for
    // this test.
    ScriptedUiHost host;
    UiHost *previousHost = setUiHost(&host);
    const QString previousFolder = QDir::currentPath();
    // `run` is given no folder, and the template is expected in the current one; the temporary
    // folder is made current so that it lands there.
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));

    EXPECT_TRUE(run(*scope_, QStringLiteral("riport_gen"), QStringLiteral("q1")));
    EXPECT_TRUE(readReportFile(dir_.filePath(QStringLiteral("report1.frx"))).ok());
    // The second run fails for want of this table. `run` then returns false and shows the
    // generator's own error text as a stop message.
    scope_->close(QStringLiteral("_kivmezo"));
    EXPECT_FALSE(run(*scope_, QStringLiteral("riport_gen"), QStringLiteral("q1")));
    EXPECT_EQ(host.messages(), QStringList{QStringLiteral("A riport generálásához hiányzik a(z) _kivmezo munkatábla.")});
    EXPECT_EQ(host.calls(ScriptedUiHost::Kind::MessageBox).last().style, msgbox::IconStop);

    // Folder, host and registry are global to the test program. The host is a local object and the
    // temporary folder goes with the fixture, so neither may stay in use after this test.
    QDir::setCurrent(previousFolder);
    setUiHost(previousHost);
    SpecialPrograms::instance().remove(QStringLiteral("riport_gen"));
}

}  // namespace
}  // namespace tav
