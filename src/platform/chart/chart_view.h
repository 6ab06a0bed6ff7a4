#pragma once
// A chart drawn from chart text: tab-separated cells, a tab after each, lines
// ending in CR LF; the first line holds the headings, the first column the
// categories and each further column a series of numbers (an empty or
// non-numeric cell is a missing value). The chart types are the numbers of
// the chart server the forms were written for; 3-D, cylinder and cone looks
// are drawn as their flat kind. Numbers may carry blanks between digit groups
// ("  1 234 567", "  - 123 456").

#include <QChartView>
#include <QStringList>
#include <optional>

namespace tav {

class ChartView : public QChartView {
    Q_OBJECT
public:
    enum class Kind { HorizontalBars, Bars, StackedBars, PercentBars, Lines, LinesWithMarkers, Area, Pie, ExplodedPie };

    // -4099 "3D sáv", -4100 "3D oszlop", -4101 "3D szalag", -4102 "Torta",
    // and the chart form's types (5 pie, 51 clustered column, 65 line with
    // markers, 69 exploded pie, 98 cylinder, ...).
    static constexpr int kDefaultType = -4100;
    static std::optional<Kind> kindOfType(int typeNumber);

    explicit ChartView(QWidget *parent = nullptr);

    // Draws `text` with the current type, a legend beside it.
    void setChartText(const QString &text);
    bool hasChart() const { return !text_.isEmpty(); }
    // Takes a chart type (an unknown number is ignored) and redraws the
    // chart when there is one.
    void setChartType(int typeNumber);
    int chartType() const { return type_; }
    // Series in the text's rows instead of its columns (the categories are
    // then the headings); redraws a drawn chart.
    void setSeriesInRows(bool inRows);
    bool seriesInRows() const { return inRows_; }
    // The chart's title ('' for none), the axes' titles and the legend.
    void setTitle(const QString &title);
    void setAxisTitles(const QString &categories, const QString &values);
    void setLegendVisible(bool visible);
    // What is drawn now: the kind of the chart's series; nullopt before any chart.
    std::optional<Kind> drawnKind() const { return drawn_; }
    // The series names and categories as read from the text.
    const QStringList &seriesNames() const { return series_; }
    const QStringList &categories() const { return categories_; }
    // The chart as a PNG picture, as big as the view.
    QByteArray png();

private:
    void redraw();

    QString text_;
    int type_ = kDefaultType;
    bool inRows_ = false;
    bool legend_ = true;
    QString title_;
    QString categoryTitle_;
    QString valueTitle_;
    std::optional<Kind> drawn_;
    QStringList headings_;                       // the first line, without its first cell
    QStringList rowNames_;                       // the first column
    QList<QList<std::optional<double>>> cells_;  // [row][column]
    QStringList series_;
    QStringList categories_;
    QList<QList<std::optional<double>>> values_;  // [series][category], in the current direction
};

}  // namespace tav
