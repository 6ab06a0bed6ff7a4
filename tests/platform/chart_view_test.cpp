/*
 * Feeds ChartView tab-separated text and chart type numbers, then checks the series names,
 * categories, drawn kind and bar values it makes of them. Text and type may come in either order:
 * a type set first is kept until text arrives, and a type set later redraws the chart. Tests that
 * build a view call test::qtApp() first, because a widget needs a living application object.
 */
#include "platform/chart/chart_view.h"
#include "qt_app.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QDir>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace tav {
namespace {

// Every line ends in a tab, yet only two series are expected, so the empty cell behind it must not
// count as a third. Béta has no value for the first month.
const QString kText = QStringLiteral("Partner\t2026.01\t2026.02\t\r\n"
                                     "Alfa Kft.\t        13\t         4\t\r\n"
                                     "Béta Bt.\t\t         7\t\r\n");

TEST(ChartView, ReadsItsSeriesFromTheChartText)
{
    test::qtApp();
    ChartView view;
    view.setChartText(kText);
    EXPECT_EQ(view.seriesNames(), (QStringList{QStringLiteral("2026.01"), QStringLiteral("2026.02")}));
    EXPECT_EQ(view.categories(), (QStringList{QStringLiteral("Alfa Kft."), QStringLiteral("Béta Bt.")}));
    ASSERT_EQ(view.drawnKind(), ChartView::Kind::Bars);
    auto *bars = qobject_cast<QAbstractBarSeries *>(view.chart()->series().value(0));
    // value(0) gives null when nothing was drawn and the cast gives null for other series, so the
    // test must stop here before bars is used.
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->count(), 2);
    EXPECT_EQ(bars->barSets()[0]->at(0), 13);
    EXPECT_EQ(bars->barSets()[0]->at(1), 0);  // a missing value draws no bar
    EXPECT_EQ(bars->barSets()[1]->at(1), 7);
}

TEST(ChartView, ANewTypeRedrawsADrawnChartAndNothingBefore)
{
    test::qtApp();
    ChartView view;
    view.setChartType(-4102);
    EXPECT_FALSE(view.drawnKind().has_value());
    EXPECT_TRUE(view.chart()->series().isEmpty());
    view.setChartText(kText);
    EXPECT_EQ(view.drawnKind(), ChartView::Kind::Pie);
    for (const auto &[type, kind] : {std::pair{-4099, ChartView::Kind::HorizontalBars},
                                     {-4101, ChartView::Kind::Lines}, {-4100, ChartView::Kind::Bars}}) {
        view.setChartType(type);
        EXPECT_EQ(view.drawnKind(), kind) << type;
    }
    // The loop ended on -4100, so that number must still be there after the refused one.
    view.setChartType(7);  // not a chart type: the chart stays
    EXPECT_EQ(view.chartType(), -4100);
}

TEST(ChartView, EveryTypeNumberDrawsItsKind)
{
    using K = ChartView::Kind;
    // Neighbouring numbers differ in kind: 51 is plain bars, 52 stacked, 53 percent.
    const std::pair<int, K> types[] = {
        {5, K::Pie},           {-4102, K::Pie},        {69, K::ExplodedPie},   {70, K::ExplodedPie},
        {68, K::Pie},          {71, K::Pie},           {-4100, K::Bars},       {52, K::StackedBars},
        {51, K::Bars},         {53, K::PercentBars},   {54, K::Bars},          {55, K::StackedBars},
        {56, K::PercentBars},  {60, K::HorizontalBars}, {-4101, K::Lines},     {4, K::Lines},
        {65, K::LinesWithMarkers}, {-4098, K::Area},   {98, K::Bars},          {92, K::Bars},
        {93, K::StackedBars},  {105, K::Bars},         {100, K::StackedBars},  {99, K::Bars},
        {-4099, K::HorizontalBars}};
    for (const auto &[number, kind] : types)
        EXPECT_EQ(ChartView::kindOfType(number), kind) << number;
    EXPECT_FALSE(ChartView::kindOfType(0).has_value());
}

TEST(ChartView, ReadsGroupedDigitsAndTurnsSeriesToRows)
{
    test::qtApp();
    ChartView view;
    // Blanks group the digits and also part the minus sign from them, so "- 123 456" must read as
    // -123456.
    view.setChartText(QStringLiteral("Hónap\tForgalom\tKöltség\t\r\n"
                                     "Január\t  1 234 567\t  - 123 456\t\r\n"));
    auto *bars = qobject_cast<QAbstractBarSeries *>(view.chart()->series().value(0));
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->barSets()[0]->at(0), 1234567);
    EXPECT_EQ(bars->barSets()[1]->at(0), -123456);
    // The text is not set again: the one row becomes the series and the two headings become the
    // categories.
    view.setSeriesInRows(true);
    EXPECT_EQ(view.seriesNames(), QStringList{QStringLiteral("Január")});
    EXPECT_EQ(view.categories(), (QStringList{QStringLiteral("Forgalom"), QStringLiteral("Költség")}));
}

TEST(ChartView, ChartIsGrabbedAsAPicture)
{
    test::qtApp();
    ChartView view;
    view.resize(480, 320);
    view.setChartText(kText);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QByteArray png = view.png();
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(png, "PNG"));
    EXPECT_EQ(picture.width(), 480);
    const QString folder = QStringLiteral(TAV_BINARY_DIR "/screenshots");
    // QImage::save creates no folders, so a fresh build tree needs this first.
    QDir().mkpath(folder);
    EXPECT_TRUE(picture.save(folder + QStringLiteral("/chart_view.png")));
}

}  // namespace
}  // namespace tav
