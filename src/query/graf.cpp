/*
 * Turns the result set `q1` into tab-separated text, has a ChartView draw it and stores the
 * drawing as a PNG. graf() drives the steps: chartHeadings() supplies the first line, chartText()
 * adds the rows, and the picture is taken after the view has its type and text. Without `q1`
 * nothing is changed. Afterwards `q1` stands on its first row and `kivmezo` where it was, but
 * `_kivmezo` is left at its end.
 */
#include "query/graf.h"

#include "platform/chart/chart_view.h"
#include "platform/rows/data_scope.h"
#include "platform/rows/result_set.h"
#include "query/row_access.h"

namespace tav {

namespace {

QString cellText(const Value &v)
{
    if (v.isNull() || v.type() == Type::Logical)
        return {};
    // 42.00 becomes "42" with eight blanks in front.
    if (v.isNumeric())
        return QStringLiteral("%1").arg(v.toDecimal().withScale(0).toString(), 10);
    if (v.type() == Type::Date)
        return v.toDisplayString();
    return v.isText() ? v.text() : v.toDisplayString();
}

}  // namespace

QString chartText(ResultSet &q1, const QStringList &headings)
{
    const QString tab(QLatin1Char('\t'));
    const QString lineEnd = QStringLiteral("\r\n");
    QString text;
    for (const QString &heading : headings)
        text += heading + tab;
    text += lineEnd;
    // An empty `q1` fails at goTop(), so the text is the heading line alone.
    for (bool more = q1.goTop(); more && !q1.eof(); more = q1.skip()) {
        for (int c = 0; c < q1.fieldCount(); ++c)
            text += cellText(q1.value(c)) + tab;
        text += lineEnd;
    }
    q1.goTop();
    return text;
}

QStringList chartHeadings(DataScope &scope, const QList<int> &chosen, bool crossTable)
{
    QStringList headings;
    if (crossTable) {
        if (const auto columns = scope.set(QStringLiteral("_kivmezo")))
            for (bool more = columns->goTop(); more && !columns->eof(); more = columns->skip())
                headings.append(rows::text(*columns, "lekfej"));
        return headings;
    }
    if (const auto kivmezo = scope.set(QStringLiteral("kivmezo"))) {
        const int keep = kivmezo->recno();
        // A record number that go() refuses adds no heading.
        for (const int recno : chosen)
            if (kivmezo->go(recno))
                headings.append(rows::text(*kivmezo, "lekfej"));
        kivmezo->go(keep);
    }
    return headings;
}

void graf(DataScope &scope, const QList<int> &chosen, bool crossTable, ChartView &area, int chartType)
{
    const std::shared_ptr<ResultSet> q1 = scope.set(QStringLiteral("q1"));
    if (!q1)
        return;
    // Drawn once, when everything is set.
    area.setUpdatesEnabled(false);
    area.setChartType(chartType);
    area.setChartText(chartText(*q1, chartHeadings(scope, chosen, crossTable)));
    area.setVisible(true);
    area.setUpdatesEnabled(true);

    std::shared_ptr<ResultSet> store = scope.set(QStringLiteral("graftmp"));
    if (!store) {
        store = ResultSet::create(QStringLiteral("graftmp"), {Field{QStringLiteral("gen1"), Type::General, 4}});
        scope.open(store, QStringLiteral("graftmp"), false);
    }
    // Emptied first, so `graftmp` holds one row with the latest picture.
    store->zap();
    store->append({Value::binary(area.png(), Type::General)});
}

}  // namespace tav
