#pragma once
// Small designs and data for report tests: a result set `q1` of towns,
// streets and amounts, and builders for bands and items in points.

#include "platform/qt_app.h"
#include "platform/result_set_fixture.h"
#include "platform/report/report_design.h"
#include "platform/report/report_document.h"
#include "platform/rows/data_scope.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace tav::test {

struct TownRow {
    const char *varos;
    const char *ut;
    int ertek;
};

// `q1` (varos C(10), ut C(10), ertek I) opened and selected in a scope of its own.
inline std::shared_ptr<DataScope> townScope(std::initializer_list<TownRow> rows)
{
    using testing::field;
    auto set = ResultSet::create(QStringLiteral("q1"),
                                 {field("varos", Type::Character, 10), field("ut", Type::Character, 10), field("ertek", Type::Integer, 4)});
    for (const TownRow &r : rows)
        set->append({testing::chr(r.varos), testing::chr(r.ut), Value::integer(r.ertek)});
    set->goTop();
    auto scope = std::make_shared<DataScope>();
    scope->open(set, QStringLiteral("q1"));
    return scope;
}

inline ReportItem label(const QString &text, double x = 0, double w = 100)
{
    ReportItem item;
    item.text = text;
    item.rect = QRectF(x, 0, w, 10);
    return item;
}

inline ReportItem fieldItem(const QString &expression, double x = 0, double w = 100)
{
    ReportItem item;
    item.kind = ReportItemKind::Field;
    item.expression = expression;
    item.rect = QRectF(x, 0, w, 10);
    return item;
}

inline ReportBand band(std::vector<ReportItem> items, double height = 10)
{
    ReportBand b;
    b.height = height;
    b.items = std::move(items);
    return b;
}

// A page of `height` points with 10-point margins.
inline ReportDesign smallPageDesign(double height = 800)
{
    ReportDesign design;
    design.page.width = 400;
    design.page.height = height;
    design.page.leftMargin = design.page.rightMargin = design.page.topMargin = design.page.bottomMargin = 10;
    return design;
}

inline std::vector<QStringList> pageTexts(const ReportDocument &document)
{
    std::vector<QStringList> out;
    for (const ReportPage &page : document.pages)
        out.push_back(page.texts());
    return out;
}

}  // namespace tav::test
