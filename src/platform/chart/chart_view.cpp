/*
 * Turns tab-separated chart text into a QChart. setChartText splits the text into headings_,
 * rowNames_ and cells_; redraw then derives series_, categories_ and values_ from them in the
 * current direction and puts a newly built chart in place of the old one. The setters store their
 * value first and redraw only when there is text, so they may be called before or after it; title
 * and legend are also changed on the present chart directly.
 */
#include "platform/chart/chart_view.h"

#include "platform/media/png_bytes.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QPercentBarSeries>
#include <QPieSeries>
#include <QStackedBarSeries>
#include <QAreaSeries>
#include <QValueAxis>

namespace tav {

// Decides which type numbers are accepted: setChartType ignores a number that gives nullopt here,
// and redraw relies on that when it dereferences the result. A new number needs a case here before
// it can be set.
std::optional<ChartView::Kind> ChartView::kindOfType(int typeNumber)
{
    switch (typeNumber) {
    case -4099:
    case 60:
        return Kind::HorizontalBars;
    case -4100:
    case 51:
    case 54:
    case 92:
    case 98:
    case 99:
    case 105:
        return Kind::Bars;
    case 52:
    case 55:
    case 93:
    case 100:
        return Kind::StackedBars;
    case 53:
    case 56:
        return Kind::PercentBars;
    case -4101:
    case 4:
        return Kind::Lines;
    case 65:
        return Kind::LinesWithMarkers;
    case -4098:
        return Kind::Area;
    case -4102:
    case 5:
    case 68:
    case 71:
        return Kind::Pie;
    case 69:
    case 70:
        return Kind::ExplodedPie;
    default:
        return std::nullopt;
    }
}

ChartView::ChartView(QWidget *parent) : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
}

namespace {

// "  1 234 567" and "  - 123 456" as the chart server read them.
std::optional<double> number(const QString &cell)
{
    // Only plain spaces go, so "  - 123 456" is read as "-123456" and gives -123456. An empty cell
    // fails the conversion and becomes a missing value, not 0.
    QString digits = cell;
    digits.remove(QLatin1Char(' '));
    bool ok = false;
    const double v = digits.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// Every cell ends in a tab.
QStringList cellsOf(const QString &line)
{
    // "a\tb\t" splits into "a", "b" and an empty piece, which is dropped. Only one piece goes, so
    // "a\t\t" still keeps its empty second cell.
    QStringList c = line.split(QLatin1Char('\t'));
    if (!c.isEmpty() && c.last().isEmpty())
        c.removeLast();
    return c;
}

}  // namespace

void ChartView::setChartText(const QString &text)
{
    text_ = text;
    headings_.clear();
    rowNames_.clear();
    cells_.clear();
    // The CR LF that ends the last line leaves an empty piece, which would otherwise count as a
    // row. Empty text ends up with no lines at all, and the lists stay cleared.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (!lines.isEmpty()) {
        // The corner cell above the row names is dropped, so headings_[c] belongs to cell c + 1 of
        // each row.
        headings_ = cellsOf(lines.first()).mid(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QStringList row = cellsOf(lines[i]);
            rowNames_.append(row.value(0).trimmed());
            // Each row gets exactly one value per heading: cells past the end of a short row read
            // as empty and become missing, surplus cells are left out. redraw indexes cells_
            // without checks and depends on this.
            QList<std::optional<double>> values;
            for (qsizetype c = 0; c < headings_.size(); ++c)
                values.append(number(row.value(c + 1)));
            cells_.append(values);
        }
    }
    redraw();
}

void ChartView::setSeriesInRows(bool inRows)
{
    inRows_ = inRows;
    if (hasChart())
        redraw();
}

void ChartView::setTitle(const QString &title)
{
    title_ = title;
    if (chart())
        chart()->setTitle(title_);
}

void ChartView::setAxisTitles(const QString &categories, const QString &values)
{
    categoryTitle_ = categories;
    valueTitle_ = values;
    if (hasChart())
        redraw();
}

void ChartView::setLegendVisible(bool visible)
{
    legend_ = visible;
    if (chart())
        chart()->legend()->setVisible(visible);
}

void ChartView::setChartType(int typeNumber)
{
    // A number without a kind must not reach type_, because redraw dereferences the kind
    // unchecked.
    if (!kindOfType(typeNumber))
        return;
    type_ = typeNumber;
    if (hasChart())
        redraw();
}

void ChartView::redraw()
{
    // Series in columns: one per heading over the rows; in rows: one per row
    // over the headings.
    series_ = inRows_ ? rowNames_ : headings_;
    categories_ = inRows_ ? headings_ : rowNames_;
    values_.clear();
    // Turns the cells to the current direction. With 2 rows and 3 headings, series in rows give 2
    // series of 3 values, read as cells_[s][c]; series in columns give 3 series of 2, read as
    // cells_[c][s].
    for (qsizetype s = 0; s < series_.size(); ++s) {
        QList<std::optional<double>> values;
        for (qsizetype c = 0; c < categories_.size(); ++c)
            values.append(inRows_ ? cells_[s][c] : cells_[c][s]);
        values_.append(values);
    }

    auto *chart = new QChart;
    chart->setTitle(title_);
    chart->legend()->setVisible(legend_);
    chart->legend()->setAlignment(Qt::AlignRight);
    // There is a kind to dereference because type_ starts as kDefaultType and changes only in
    // setChartType, which refuses unknown numbers.
    const Kind kind = *kindOfType(type_);
    if (kind == Kind::Pie || kind == Kind::ExplodedPie) {
        // A pie shows the first series.
        auto *pie = new QPieSeries;
        // Rows without any headings give categories but no series; the check on values_ keeps
        // values_[0] from being read then. A missing value becomes a slice of 0.
        for (qsizetype c = 0; c < categories_.size() && !values_.isEmpty(); ++c) {
            QPieSlice *slice = pie->append(categories_[c], values_[0][c].value_or(0));
            slice->setExploded(kind == Kind::ExplodedPie);
            slice->setLabelVisible(true);
        }
        if (!series_.isEmpty())
            pie->setName(series_.first());
        chart->addSeries(pie);
    } else if (kind == Kind::Lines || kind == Kind::LinesWithMarkers || kind == Kind::Area) {
        auto *axis = new QBarCategoryAxis;
        axis->append(categories_);
        chart->addAxis(axis, Qt::AlignBottom);
        auto *valueAxis = new QValueAxis;
        chart->addAxis(valueAxis, Qt::AlignLeft);
        axis->setTitleText(categoryTitle_);
        valueAxis->setTitleText(valueTitle_);
        // Starting both bounds at 0 keeps zero on the value axis: values from 5 to 9 give the
        // range 0 to 9, values from -3 to -1 give -3 to 0.
        double low = 0, high = 0;
        for (qsizetype s = 0; s < series_.size(); ++s) {
            auto *line = new QLineSeries;
            line->setName(series_[s]);
            line->setPointsVisible(kind == Kind::LinesWithMarkers);
            // The x value is the category's index, which is where the category axis places it. A
            // missing value adds no point, so the line runs straight between its neighbours.
            for (qsizetype c = 0; c < categories_.size(); ++c)
                if (const auto v = values_[s][c]) {
                    line->append(double(c), *v);
                    low = std::min(low, *v);
                    high = std::max(high, *v);
                }
            QAbstractSeries *drawn = line;
            if (kind == Kind::Area) {
                drawn = new QAreaSeries(line);
                drawn->setName(series_[s]);
            }
            // The series has to be in the chart before the axes, added above, can be attached to
            // it.
            chart->addSeries(drawn);
            drawn->attachAxis(axis);
            drawn->attachAxis(valueAxis);
        }
        // With no values, or only zeros, both bounds are 0; the range then becomes 0 to 1 instead
        // of an empty one.
        valueAxis->setRange(low, high > low ? high : low + 1);
    } else {
        // The casts give the branches a common pointer type; the sibling series classes do not
        // convert to one another.
        QAbstractBarSeries *bars = kind == Kind::HorizontalBars ? static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries)
                                   : kind == Kind::StackedBars  ? new QStackedBarSeries
                                   : kind == Kind::PercentBars  ? static_cast<QAbstractBarSeries *>(new QPercentBarSeries)
                                                                : new QBarSeries;
        for (qsizetype s = 0; s < series_.size(); ++s) {
            auto *set = new QBarSet(series_[s]);
            // Values go in by position, so a missing one must be filled with 0; skipping it would
            // shift the later values to the wrong categories.
            for (const std::optional<double> &v : values_[s])
                set->append(v.value_or(0));
            bars->append(set);
        }
        chart->addSeries(bars);
        auto *categoryAxis = new QBarCategoryAxis;
        categoryAxis->append(categories_);
        categoryAxis->setTitleText(categoryTitle_);
        auto *valueAxis = new QValueAxis;
        valueAxis->setTitleText(valueTitle_);
        const bool horizontal = kind == Kind::HorizontalBars;
        chart->addAxis(categoryAxis, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
        chart->addAxis(valueAxis, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
        bars->attachAxis(categoryAxis);
        bars->attachAxis(valueAxis);
    }
    // setChart leaves the previous chart to the caller, so it is deleted here, and only after the
    // view has let go of it. The local `chart` hides the method, hence `this->`.
    QChart *old = this->chart();
    setChart(chart);
    delete old;
    // For empty text a bare chart is still installed, but no kind is reported as drawn.
    drawn_ = hasChart() ? std::optional<Kind>(kind) : std::nullopt;
}

QByteArray ChartView::png()
{
    return pngBytes(grab().toImage());
}

}  // namespace tav
