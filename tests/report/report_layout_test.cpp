// The banded layout on small result sets, checked on the page document.

#include "report_fixture.h"

#include "platform/report/report_layout.h"
#include "platform/report/report_font.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tav {
namespace {

using test::band;
using test::fieldItem;
using test::label;
using test::pageTexts;
using testing::qsl;

// Each test builds a design from the fixture's bands and items, lays it out over a few rows and
// compares the texts of the pages in printing order. The cases run from nested groups and
// calculations through page breaks, page numbers, suppressed repeats and stretching to failures
// and an empty set. Heights are in points and bands are mostly 10 high, so the rows that fit on a
// page can be counted by hand. Layouts expected to succeed go through the fixture's layout method,
// the failing ones call layoutReport directly to read the error.
class ReportLayout : public ::testing::Test {
protected:
    void SetUp() override { test::qtApp(); }

    // A failed layout is recorded as a test failure and comes back as an empty document, so the
    // error is reported even though the test goes on.
    ReportDocument layout(const ReportDesign &design, DataScope &scope)
    {
        IoResult<ReportDocument> document = layoutReport(design, scope);
        EXPECT_TRUE(document.ok()) << document.error().toStdString();
        return document.ok() ? document.value() : ReportDocument{};
    }
};

// Takes a single key expression. An empty band as header or footer prints nothing, but the group
// still breaks.
ReportGroup group(const char *name, const char *key, ReportBand header, ReportBand footer)
{
    ReportGroup g;
    g.name = QString::fromUtf8(name);
    g.keys = QStringList{QString::fromUtf8(key)};
    g.header = std::move(header);
    g.footer = std::move(footer);
    return g;
}

// The calculations made here all work on q1.ertek. The group name matters for ReportReset::Group,
// where it has to match a group of the design; the other resets leave it empty.
ReportCalculation calc(const char *name, ReportCalcKind kind, ReportReset reset, const char *groupName = "")
{
    return {QString::fromUtf8(name), kind, QStringLiteral("q1.ertek"), reset, QString::fromUtf8(groupName)};
}

TEST_F(ReportLayout, NestedGroupsBreakTogetherAndFootersSeeTheirLastRow)
{
    // The inner key "B" is the same across the town change: it must break all the same.
    auto scope = test::townScope({{"Bp", "A", 1}, {"Bp", "A", 2}, {"Bp", "B", 3}, {"Gy", "B", 4}, {"Gy", "B", 5}});
    ReportDesign design = test::smallPageDesign();
    design.calculations = {calc("s_v", ReportCalcKind::Sum, ReportReset::Group, "varos"),
                           calc("s_u", ReportCalcKind::Sum, ReportReset::Group, "ut"),
                           calc("s_r", ReportCalcKind::Sum, ReportReset::Report)};
    // The order in the list is the nesting, outermost first. A break closes from the inside out,
    // so U:B=3 prints before V:Bp=6, and the headers then open from the outside in.
    design.groups.push_back(group("varos", "q1.varos", band({fieldItem("'H:' + ALLTRIM(q1.varos)")}),
                                  band({fieldItem("'V:' + ALLTRIM(q1.varos) + '=' + ALLTRIM(STR(s_v))")})));
    design.groups.push_back(group("ut", "q1.ut", band({fieldItem("'h:' + ALLTRIM(q1.ut)")}),
                                  band({fieldItem("'U:' + ALLTRIM(q1.ut) + '=' + ALLTRIM(STR(s_u))")})));
    design.detail = band({fieldItem("q1.ertek")});
    design.summary = band({fieldItem("'R=' + ALLTRIM(STR(s_r))")});

    const ReportDocument document = layout(design, *scope);
    ASSERT_EQ(document.pageCount(), 1);
    // s_u starts again at each inner break: 1 + 2 = 3 for A, 3 for B, then 4 + 5 = 9 for B under
    // Gy. If the inner key alone decided, rows 3, 4 and 5 would run together into one group with
    // 12.
    EXPECT_EQ(document.pages[0].texts(), qsl({"H:Bp", "h:A", "1", "2", "U:A=3", "h:B", "3", "U:B=3", "V:Bp=6", "H:Gy", "h:B", "4", "5",
                                              "U:B=9", "V:Gy=9", "R=15"}));
}

// Each calculation per group against SQLite's own figures for the same rows.
TEST_F(ReportLayout, EveryCalculationKindPerGroupMatchesSqlite)
{
    // The last town has a single row: its variance must be 0 (49 - 49), which a divisor of n - 1
    // could not give. For 1, 2 and 6 the variance is 41/3 - 9, printed as 4.666667.
    auto scope = test::townScope({{"Bp", "", 1}, {"Bp", "", 2}, {"Bp", "", 6}, {"Gy", "", 4}, {"Gy", "", 5}, {"Pécs", "", -7}});
    struct Kind {
        const char *name;
        ReportCalcKind kind;
        const char *sql;
    };
    const Kind kinds[] = {
        {"c_count", ReportCalcKind::Count, "count(*)"},
        {"c_sum", ReportCalcKind::Sum, "sum(v)"},
        {"c_avg", ReportCalcKind::Average, "avg(v)"},
        {"c_min", ReportCalcKind::Minimum, "min(v)"},
        {"c_max", ReportCalcKind::Maximum, "max(v)"},
        {"c_var", ReportCalcKind::Variance, "avg(v*v) - avg(v)*avg(v)"},
    };
    ReportDesign design = test::smallPageDesign();
    ReportBand footer;
    footer.height = 10;
    QString sql = QStringLiteral("select ");
    // One pass adds the calculation, the footer item and the SQL column, so page texts and query
    // columns share one order. STR and printf both use 14 characters with 6 decimals, which makes
    // the figures comparable as text.
    for (const Kind &k : kinds) {
        design.calculations.push_back(calc(k.name, k.kind, ReportReset::Group, "varos"));
        footer.items.push_back(fieldItem(QStringLiteral("STR(%1, 14, 6)").arg(QLatin1String(k.name))));
        sql += QStringLiteral("printf('%14.6f', %1), ").arg(QLatin1String(k.sql));
    }
    // The deviation is squared on the page and compared with the variance, as SQLite can be built
    // without a square root function.
    design.calculations.push_back(calc("c_std", ReportCalcKind::StdDev, ReportReset::Group, "varos"));
    footer.items.push_back(fieldItem(QStringLiteral("STR(c_std * c_std, 14, 6)")));
    // Ordering by town gives Bp, Gy, Pécs, the order in which the layout meets the rows of q1.
    sql += QStringLiteral("printf('%14.6f', avg(v*v) - avg(v)*avg(v)) from t group by g order by g");
    design.groups.push_back(group("varos", "q1.varos", {}, footer));

    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // These rows repeat the ones given to townScope and have to change together with them.
    sqlite3_exec(db, "create table t(g text, v real); insert into t values ('Bp',1),('Bp',2),('Bp',6),('Gy',4),('Gy',5),('Pécs',-7);", nullptr,
                 nullptr, nullptr);
    QStringList expected;
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK);
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            expected << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)));
    // The statement goes first: sqlite3_close refuses a connection that still has an unfinalized
    // statement.
    sqlite3_finalize(st);
    sqlite3_close(db);

    // Three towns with seven figures each, read row by row. The design has no detail band, so the
    // group footers are all the page holds.
    EXPECT_EQ(layout(design, *scope).pages.at(0).texts(), expected);
}

// A new page starts when the next band would run into the place of the page footer. Without the
// title, page 2 has room for rows from 30 to 70 points, so four; the summary then no longer fits
// and opens page 3.
TEST_F(ReportLayout, PageBreaksRepeatHeadersAndResetPageCalculations)
{
    auto scope = test::townScope({{"", "", 1}, {"", "", 2}, {"", "", 3}, {"", "", 4}, {"", "", 5}, {"", "", 6}, {"", "", 7}});
    // 10 + title 10 + headers 20 + 3 rows 30 + footer 10 + 10: three rows fit on the first page.
    ReportDesign design = test::smallPageDesign(90);
    // s_p starts again on each page and s_r does not: 1 + 2 + 3 = 6, then 4 + 5 + 6 + 7 = 22, then
    // 0 on the last page, which has no rows, while s_r reaches 28.
    design.calculations = {calc("s_p", ReportCalcKind::Sum, ReportReset::Page), calc("s_r", ReportCalcKind::Sum, ReportReset::Report)};
    design.title = band({label(QStringLiteral("CIM"))});
    design.pageHeader = band({label(QStringLiteral("FEJ"))});
    design.columnHeader = band({label(QStringLiteral("OSZLOP"))});
    design.detail = band({fieldItem("q1.ertek")});
    design.pageFooter = band({fieldItem("'P=' + ALLTRIM(STR(s_p))"), fieldItem("ALLTRIM(STR(_pageno)) + '. oldal'", 200)});
    design.summary = band({fieldItem("'R=' + ALLTRIM(STR(s_r))")});

    const ReportDocument document = layout(design, *scope);
    const std::vector<QStringList> expected = {
        qsl({"CIM", "FEJ", "OSZLOP", "1", "2", "3", "P=6", "1. oldal"}),
        qsl({"FEJ", "OSZLOP", "4", "5", "6", "7", "P=22", "2. oldal"}),
        qsl({"FEJ", "OSZLOP", "R=28", "P=0", "3. oldal"}),
    };
    EXPECT_EQ(pageTexts(document), expected);
    // The page footer sits at the bottom of the page, whatever the page holds.
    const auto &footer = std::get<ReportText>(document.pages[2].items[3]);
    // Item 3 is the P=0 text, after two headers and the summary. Those end at 40 points, yet the
    // footer starts at 70.
    EXPECT_DOUBLE_EQ(footer.rect.top(), 90 - 10 - 10);
}

// The first town starts on page 1 with no empty page before it, so three towns make three pages.
TEST_F(ReportLayout, GroupsOnNewPagesNumberFromOneWhenAsked)
{
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "numbering restarts" : "numbering runs on");
        auto scope = test::townScope({{"Bp", "", 1}, {"Bp", "", 2}, {"Gy", "", 3}, {"Sz", "", 4}});
        ReportDesign design = test::smallPageDesign();
        ReportGroup g = group("varos", "q1.varos", band({fieldItem("q1.varos")}), {});
        g.newPage = true;
        g.resetPageNumber = restart;
        design.groups.push_back(g);
        design.detail = band({fieldItem("q1.ertek")});
        design.pageFooter = band({fieldItem("ALLTRIM(STR(_pageno))")});
        const ReportDocument document = layout(design, *scope);
        ASSERT_EQ(document.pageCount(), 3);
        // The last text of each page is its number from the footer: 1, 2, 3 when numbering runs on
        // and 1, 1, 1 when each town restarts it.
        const std::vector<QStringList> expected = {qsl({"Bp", "1", "2", "1"}), qsl({"Gy", "3", restart ? "1" : "2"}),
                                                   qsl({"Sz", "4", restart ? "1" : "3"})};
        EXPECT_EQ(pageTexts(document), expected);
        // The number kept with the page has to agree with what _pageno printed.
        EXPECT_EQ(document.pages[2].number, restart ? 1 : 3);
    }
}

// The town is Bp in all five rows. Row 1 prints it and row 2 does not; row 3 does because the
// group on ut breaks there, row 4 does not, and row 5 does as the first row of page 2.
TEST_F(ReportLayout, SuppressedRepeatsPrintAgainAfterABreakAndOnANewPage)
{
    auto scope = test::townScope({{"Bp", "A", 1}, {"Bp", "A", 2}, {"Bp", "B", 3}, {"Bp", "B", 4}, {"Bp", "B", 5}});
    ReportDesign design = test::smallPageDesign(10 + 40 + 10);  // four rows a page
    ReportItem town = fieldItem("q1.varos");
    town.suppressRepeats = true;
    design.detail = band({town, fieldItem("q1.ertek", 200)});
    // The group has no bands, so it breaks without taking room and four rows still fit.
    design.groups.push_back(group("ut", "q1.ut", {}, {}));
    const std::vector<QStringList> expected = {qsl({"Bp", "1", "2", "Bp", "3", "4"}), qsl({"Bp", "5"})};
    EXPECT_EQ(pageTexts(layout(design, *scope)), expected);
}

TEST_F(ReportLayout, PrintWhenLeavesItemsOutAndStretchGrowsTheBand)
{
    // The first row fails the condition and has the long text; the second meets it and has the
    // short one. That makes three texts: the wrapped one, then >3 and rövid.
    auto scope = test::townScope({{"Bp", "hosszu", 1}, {"Bp", "", 3}});
    ReportDesign design = test::smallPageDesign();
    ReportItem big = fieldItem("'>' + ALLTRIM(STR(q1.ertek))", 0);
    big.printWhen = QStringLiteral("q1.ertek > 2");
    ReportItem wrapped = fieldItem("IIF(EMPTY(q1.ut), 'rövid', REPLICATE('szó ', 12))", 100, 40);
    wrapped.stretch = true;
    design.detail = band({big, wrapped});
    const ReportDocument document = layout(design, *scope);
    ASSERT_EQ(document.pageCount(), 1);
    const QStringList texts = document.pages[0].texts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[1], QStringLiteral(">3"));
    EXPECT_EQ(texts[2], QStringLiteral("rövid"));
    const auto &first = std::get<ReportText>(document.pages[0].items[0]);
    // The expected height is measured with the placed item's own font and its width of 40. It must
    // be well above the 10 points of the band, or the growth would not be tested.
    const double grown = wrappedTextHeight(first.font, 40, first.text);
    ASSERT_GT(grown, 20) << "twelve words do not fit on one line of 40 points";
    EXPECT_TRUE(first.wrap);
    EXPECT_DOUBLE_EQ(first.rect.height(), grown);
    const auto &second = std::get<ReportText>(document.pages[0].items[1]);
    EXPECT_DOUBLE_EQ(second.rect.top(), 10 + grown) << "the next row starts below the grown band";
}

TEST_F(ReportLayout, FailuresComeBackWithTheirReason)
{
    ReportDesign design = test::smallPageDesign();
    // The expression can be parsed but adds a number to a text, so it fails when the first row is
    // evaluated. The message has to carry both the expression and the record.
    design.detail = band({fieldItem("q1.ertek + q1.varos")});
    auto scope = test::townScope({{"Bp", "", 1}, {"Gy", "", 2}});
    // The failure happens at record 1, so starting from record 2 shows whether the pointer is
    // really put back.
    scope->set(QStringLiteral("q1"))->go(2);
    const IoResult<ReportDocument> failed = layoutReport(design, *scope);
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().contains(QStringLiteral("\"q1.ertek + q1.varos\", 1. rekord"))) << failed.error().toStdString();
    EXPECT_EQ(scope->set(QStringLiteral("q1"))->recno(), 2) << "the record pointer is put back";

    DataScope empty;
    const IoResult<ReportDocument> noData = layoutReport(test::smallPageDesign(), empty);
    EXPECT_EQ(noData.error(), QStringLiteral("Nincs kiválasztott adat a riporthoz."));
    // The design still has its failing expression, yet the error is about the alias: the data is
    // looked up before a row is evaluated.
    design.alias = QStringLiteral("q9");
    EXPECT_EQ(layoutReport(design, *scope).error(), QStringLiteral("A riport adatai nincsenek megnyitva: q9"));
}

// With no rows no group opens, so neither csoport nor láb prints, and the sum is 0 rather than
// blank.
TEST_F(ReportLayout, AnEmptySetStillGivesOnePageWithHeadersAndSummary)
{
    auto scope = test::townScope({});
    ReportDesign design = test::smallPageDesign();
    design.calculations = {calc("s", ReportCalcKind::Sum, ReportReset::Report)};
    design.groups.push_back(group("varos", "q1.varos", band({label(QStringLiteral("csoport"))}), band({label(QStringLiteral("láb"))})));
    design.pageHeader = band({label(QStringLiteral("FEJ"))});
    design.detail = band({fieldItem("q1.ertek")});
    design.summary = band({fieldItem("'R=' + ALLTRIM(STR(s))")});
    EXPECT_EQ(pageTexts(layout(design, *scope)), std::vector<QStringList>{qsl({"FEJ", "R=0"})});
}

}  // namespace
}  // namespace tav
