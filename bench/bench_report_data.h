/*
 * Builds the rows and the template that the report benchmarks work from, so that both sides of a
 * comparison start from the same data. reportScope puts the set `q1` into a scope, and
 * reportDesign refers to it purely by name, through the alias and expressions such as `q1.o1`; a
 * field renamed in one has to be renamed in the other. Nothing here sorts, so the grouping rests
 * on the order in which the rows are appended. guiApp has to be called before the layout, because
 * Qt needs an application object for fonts.
 */
#pragma once
// The report of the report benchmarks: 20 000 rows of 8 columns (two group
// keys, a name, five amounts) in a set `q1`, and a template grouped on both
// keys with the sums of the amounts in each footer and in the summary.

#include "platform/report/report_design.h"
#include "platform/rows/data_scope.h"
#include "platform/rows/result_set.h"

#include <QGuiApplication>
#include <memory>

namespace tav::bench {

constexpr int kReportRows = 20'000;
// The reference in bench_report_pages.cpp has the five amounts written out in its SQL and column
// loops, so a change here must be made there too.
constexpr int kAmounts = 5;

inline QGuiApplication &guiApp()
{
    // Takes effect on the first call, before the application below is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps referring to argc and argv, so they are static and outlive this call.
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    return *app;
}

// Rows in group order: 10 regions, 20 towns each, 100 rows a town.
inline std::shared_ptr<DataScope> reportScope()
{
    FieldList fields{{"regio", Type::Character, 10}, {"varos", Type::Character, 12}, {"nev", Type::Character, 30}};
    for (int a = 1; a <= kAmounts; ++a)
        fields.push_back({QStringLiteral("o%1").arg(a), Type::Numeric, 12, 2});
    auto set = ResultSet::create(QStringLiteral("q1"), fields);
    // Integer division makes the groups: row 4321 falls in region 2 and town 43. Town numbers run
    // on across regions, so a town name belongs to one region.
    for (int i = 0; i < kReportRows; ++i) {
        Row row{Value::character(QStringLiteral("Régió %1").arg(i / 2000)), Value::character(QStringLiteral("Város %1").arg(i / 100)),
                Value::character(QStringLiteral("Partner %1 Kft.").arg(i))};
        // Repeatable amounts from 0.00 to 9999.99: row 1, amount 2 gives 7919 + 209458 = 217377
        // units, or 2173.77. The largest product, 19999 * 7919, still fits in an int.
        for (int a = 1; a <= kAmounts; ++a)
            row.push_back(Value::number(Decimal::fromUnits((i * 7919 + a * 104729) % 1000000, 2)));
        set->append(row);
    }
    set->goTop();
    auto scope = std::make_shared<DataScope>();
    scope->open(set, QStringLiteral("q1"));
    return scope;
}

inline ReportDesign reportDesign()
{
    ReportDesign design;
    design.alias = QStringLiteral("q1");
    auto field = [](const QString &expression, double x, double w, bool right) {
        ReportItem item;
        item.kind = ReportItemKind::Field;
        item.expression = expression;
        item.rect = QRectF(x, 0, w, 12);
        item.font.size = 9;
        item.align = right ? ReportAlign::Right : ReportAlign::Left;
        if (right)
            item.mask = QStringLiteral("#,###,###.##");
        return item;
    };
    design.detail.height = 12;
    design.detail.items = {field(QStringLiteral("q1.regio"), 0, 50, false), field(QStringLiteral("q1.varos"), 50, 55, false),
                           field(QStringLiteral("q1.nev"), 105, 100, false)};
    const char *groups[] = {"regio", "varos"};
    // Outer group first. The groups must exist before the loop over the amounts, which adds items
    // to their footers.
    for (const char *g : groups) {
        ReportGroup group;
        group.name = QString::fromLatin1(g);
        group.keys = QStringList{QStringLiteral("q1.") + group.name};
        group.footer.height = 14;
        design.groups.push_back(group);
    }
    for (int a = 1; a <= kAmounts; ++a) {
        // Starts where the name column ends (105 + 100) and steps by 65 for a width of 62, so the
        // fifth amount spans 465 to 527.
        const double x = 205 + (a - 1) * 65;
        design.detail.items.push_back(field(QStringLiteral("q1.o%1").arg(a), x, 62, true));
        for (int g = 0; g < 2; ++g) {
            const QString name = QStringLiteral("s%1_%2").arg(g).arg(a);
            // The footer item prints the calculation through its name, so both use the same
            // string: `s0_3` is the sum of o3 per region, `s1_3` per town.
            design.calculations.push_back({name, ReportCalcKind::Sum, QStringLiteral("q1.o%1").arg(a), ReportReset::Group, design.groups[std::size_t(g)].name});
            design.groups[std::size_t(g)].footer.items.push_back(field(name, x, 62, true));
        }
        const QString total = QStringLiteral("t_%1").arg(a);
        design.calculations.push_back({total, ReportCalcKind::Sum, QStringLiteral("q1.o%1").arg(a), ReportReset::Report, {}});
        design.summary.items.push_back(field(total, x, 62, true));
    }
    design.summary.height = 14;
    ReportItem pageNo = field(QStringLiteral("ALLTRIM(STR(_pageno)) + '. oldal'"), 0, 500, false);
    pageNo.align = ReportAlign::Center;
    design.pageFooter.height = 12;
    design.pageFooter.items = {pageNo};
    return design;
}

}  // namespace tav::bench
