#include "platform/chart/chart_view.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QPieSeries>
#include <QValueAxis>

namespace tav {

std::optional<ChartView::Kind> ChartView::kindOfType(int typeNumber)
{
    switch (typeNumber) {
    case -4099:
        return Kind::HorizontalBars;
    case -4100:
        return Kind::Bars;
    case -4101:
        return Kind::Lines;
    case -4102:
        return Kind::Pie;
    default:
        return std::nullopt;
    }
}

ChartView::ChartView(QWidget *parent) : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
}

void ChartView::setChartText(const QString &text)
{
    text_ = text;
    series_.clear();
    categories_.clear();
    values_.clear();
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty()) {
        redraw();
        return;
    }
    // Every cell ends in a tab.
    const auto cells = [](const QString &line) {
        QStringList c = line.split(QLatin1Char('\t'));
        if (!c.isEmpty() && c.last().isEmpty())
            c.removeLast();
        return c;
    };
    const QStringList headings = cells(lines.first());
    series_ = headings.mid(1);
    values_.resize(series_.size());
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList row = cells(lines[i]);
        categories_.append(row.value(0).trimmed());
        for (qsizetype s = 0; s < series_.size(); ++s) {
            bool ok = false;
            const double v = row.value(s + 1).trimmed().toDouble(&ok);
            values_[s].append(ok ? std::optional<double>(v) : std::nullopt);
        }
    }
    redraw();
}

void ChartView::setChartType(int typeNumber)
{
    if (!kindOfType(typeNumber))
        return;
    type_ = typeNumber;
    if (hasChart())
        redraw();
}

void ChartView::redraw()
{
    auto *chart = new QChart;
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignRight);
    const Kind kind = *kindOfType(type_);
    if (kind == Kind::Pie) {
        // A pie shows the first series.
        auto *pie = new QPieSeries;
        for (qsizetype c = 0; c < categories_.size() && !values_.isEmpty(); ++c)
            pie->append(categories_[c], values_[0][c].value_or(0));
        if (!series_.isEmpty())
            pie->setName(series_.first());
        chart->addSeries(pie);
    } else if (kind == Kind::Lines) {
        auto *axis = new QBarCategoryAxis;
        axis->append(categories_);
        chart->addAxis(axis, Qt::AlignBottom);
        auto *valueAxis = new QValueAxis;
        chart->addAxis(valueAxis, Qt::AlignLeft);
        double low = 0, high = 0;
        for (qsizetype s = 0; s < series_.size(); ++s) {
            auto *line = new QLineSeries;
            line->setName(series_[s]);
            for (qsizetype c = 0; c < categories_.size(); ++c)
                if (const auto v = values_[s][c]) {
                    line->append(double(c), *v);
                    low = std::min(low, *v);
                    high = std::max(high, *v);
                }
            chart->addSeries(line);
            line->attachAxis(axis);
            line->attachAxis(valueAxis);
        }
        valueAxis->setRange(low, high > low ? high : low + 1);
    } else {
        QAbstractBarSeries *bars = kind == Kind::Bars ? static_cast<QAbstractBarSeries *>(new QBarSeries)
                                                      : new QHorizontalBarSeries;
        for (qsizetype s = 0; s < series_.size(); ++s) {
            auto *set = new QBarSet(series_[s]);
            for (const std::optional<double> &v : values_[s])
                set->append(v.value_or(0));
            bars->append(set);
        }
        chart->addSeries(bars);
        auto *categoryAxis = new QBarCategoryAxis;
        categoryAxis->append(categories_);
        auto *valueAxis = new QValueAxis;
        const bool horizontal = kind == Kind::HorizontalBars;
        chart->addAxis(categoryAxis, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
        chart->addAxis(valueAxis, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
        bars->attachAxis(categoryAxis);
        bars->attachAxis(valueAxis);
    }
    QChart *old = this->chart();
    setChart(chart);
    delete old;
    drawn_ = hasChart() ? std::optional<Kind>(kind) : std::nullopt;
}

QByteArray ChartView::png()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    grab().save(&buffer, "PNG");
    return bytes;
}

}  // namespace tav
