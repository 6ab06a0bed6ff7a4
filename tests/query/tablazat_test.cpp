/*
 * Checks how tablazat() turns the three-column result in `q1` into a cross table with row totals,
 * and how graf() and chartText() present such results. The fixture fills a bare DataScope, so no
 * builder or form is needed. tablazat() puts its result under the same alias `q1` and the column
 * descriptions under `_kivmezo`; tests must therefore fetch the sets again by alias after the
 * call, while q1_ still points to the input.
 */
#include "../platform/qt_app.h"
#include "platform/chart/chart_view.h"
#include "platform/rows/data_scope.h"
#include "platform/rows/result_set.h"
#include "platform/ui/scripted_ui_host.h"
#include "query/graf.h"
#include "query/row_access.h"
#include "query/tablazat.h"
#include "query/work_tables.h"

#include <gtest/gtest.h>

namespace tav {
namespace {

Field column(const char *name, Type type, int width, int decimals = 0)
{
    return Field{QString::fromLatin1(name), type, width, decimals, true};
}

// A builder's scope with three chosen fields (partner, month, amount) and the
// result of their collection in `q1`.
class CrossTableOfAQuery : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The dictionary has no pozjel, though the loop below writes it: that column comes from
        // kivmezoFields().
        const FieldList dictionary{column("strunev", Type::Character, 8),  column("field_name", Type::Character, 10),
                                   column("field_type", Type::Character, 1), column("fejlec", Type::Character, 25),
                                   column("lekfej", Type::Character, 25),   column("picturepar", Type::Character, 20),
                                   column("kezelfunk", Type::Character, 10)};
        kivmezo_ = scope_->create(QStringLiteral("kivmezo"), work_tables::kivmezoFields(dictionary));
        for (const auto &[name, type, heading, mask] :
             {std::tuple{"nev", "C", "Partner", ""}, {"honap", "C", "Hónap", ""}, {"osszeg", "N", "Összeg", "999 999 999"}}) {
            kivmezo_->appendBlank();
            rows::put(*kivmezo_, "field_name", QString::fromLatin1(name));
            rows::put(*kivmezo_, "field_type", QString::fromLatin1(type));
            rows::put(*kivmezo_, "lekfej", QString::fromUtf8(heading));
            rows::put(*kivmezo_, "picturepar", QString::fromLatin1(mask));
            rows::put(*kivmezo_, "kezelfunk", QStringLiteral("K"));
            // The blank row is already counted, so the first field gets 'A' + 1 - 1 = A and the
            // third gets C.
            rows::put(*kivmezo_, "pozjel", QString(QChar(u'A' + kivmezo_->recCount() - 1)));
        }
        q1_ = scope_->create(QStringLiteral("q1"), {column("nev", Type::Character, 20), column("honap", Type::Character, 7),
                                                    column("osszeg", Type::Numeric, 12, 2)});
        // The data has gaps on purpose: Alfa has no row for March and Béta has only March, so the
        // cross table of two partners and three months must contain empty cells.
        for (const auto &[partner, month, amount] : {std::tuple{"Alfa", "2026.01", "12.50"}, {"Alfa", "2026.02", "1.25"},
                                                     {"Béta", "2026.03", "100.00"}})
            q1_->append({Value::character(QString::fromUtf8(partner)), Value::character(QString::fromLatin1(month)),
                         Value::number(*Decimal::parse(QString::fromLatin1(amount)))});
    }

    std::shared_ptr<ResultSet> set(const char *alias) const { return scope_->set(QString::fromLatin1(alias)); }

    // Members are destroyed in reverse order, so the host has to be declared before the
    // ScopedUiHost that refers to it.
    ScriptedUiHost ui_;
    ScopedUiHost scopedUi_{ui_};
    std::shared_ptr<DataScope> scope_ = std::make_shared<DataScope>();
    std::shared_ptr<ResultSet> kivmezo_;
    std::shared_ptr<ResultSet> q1_;
};

// The five columns are the partner, three months and the total. Alfa's March cell, index 3, stays
// null and is not turned into 0, yet the total is still 12.50 + 1.25 = 13.75.
TEST_F(CrossTableOfAQuery, RowTotalsCountAMissingCellAsZeroAndKeepDecimals)
{
    ASSERT_TRUE(tablazat(*scope_, {1, 2, 3}));
    const auto q1 = set("q1");
    ASSERT_NE(q1, q1_);
    ASSERT_EQ(q1->fieldCount(), 5);
    EXPECT_EQ(q1->fields().last().name, QStringLiteral("_sumx"));
    EXPECT_EQ(q1->fields().last().decimals, 2);
    EXPECT_GE(q1->fields().last().width, 16);
    ASSERT_EQ(q1->recCount(), 2);
    q1->go(1);
    EXPECT_TRUE(q1->value(3).isNull());
    EXPECT_EQ(q1->value(QStringLiteral("_sumx"))->toDisplayString().trimmed(), QStringLiteral("13.75"));
    q1->go(2);
    EXPECT_EQ(q1->value(QStringLiteral("_sumx"))->toDisplayString().trimmed(), QStringLiteral("100.00"));
}

// Each month becomes a column of its own, with a field name made from the key: 2026.01 gives
// C_2026_01, as a dot cannot stand in a name. The letters are dealt out afresh from A to E.
TEST_F(CrossTableOfAQuery, ReportColumnsFollowTheNewColumns)
{
    ASSERT_TRUE(tablazat(*scope_, {1, 2, 3}));
    const auto columns = set("_kivmezo");
    ASSERT_NE(columns, nullptr);
    struct Expected {
        const char *fieldName;
        const char *heading;
        const char *letter;
        const char *type;
    };
    // An 11-character mask pads a 7-character key with 4 blanks.
    const Expected expected[] = {{"nev", "Partner", "A", "C"},
                                 {"C_2026_01", "    2026.01", "B", "N"},
                                 {"C_2026_02", "    2026.02", "C", "N"},
                                 {"C_2026_03", "    2026.03", "D", "N"},
                                 {"_SUMX", "Összesen", "E", "N"}};
    ASSERT_EQ(columns->recCount(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        columns->go(i + 1);
        EXPECT_EQ(rows::text(*columns, "field_name"), QString::fromLatin1(expected[i].fieldName));
        // Only the right side is trimmed, because the leading blanks are part of what is checked.
        EXPECT_EQ(text::rtrim(rows::raw(*columns, "lekfej")),
                  QString::fromUtf8(expected[i].heading));
        EXPECT_EQ(rows::text(*columns, "pozjel"), QString::fromLatin1(expected[i].letter));
        EXPECT_EQ(rows::text(*columns, "field_type"), QString::fromLatin1(expected[i].type));
        EXPECT_EQ(rows::text(*columns, "kezelfunk"), i == 0 ? QStringLiteral("K") : QString());
    }
}

// With two fields the call returns false after one call to the UI host, and `q1` is still the very
// same set.
TEST_F(CrossTableOfAQuery, OnlyThreeChosenFieldsMakeACrossTable)
{
    EXPECT_FALSE(tablazat(*scope_, {1, 3}));
    EXPECT_EQ(ui_.calls().size(), 1);
    EXPECT_EQ(set("q1"), q1_);
}

TEST_F(CrossTableOfAQuery, ChartTextWritesWholeNumbersDatesAndEmptyCells)
{
    auto rowsSet = scope_->create(QStringLiteral("q1"), {column("kelt", Type::Date, 8), column("osszeg", Type::Numeric, 10, 2),
                                                        column("aktiv", Type::Logical, 1), column("megj", Type::Character, 5)});
    rowsSet->append({Value::date(Date::fromYmd(2026, 3, 1)), Value::number(*Decimal::parse(QStringLiteral("12.5"))),
                     Value::logical(true), Value::null()});
    // Each cell ends with a tab, even an empty one. 12.5 is rounded to 13 and set to the right in
    // the column's width of 10, hence eight blanks; the logical and the null value both leave
    // their cells empty. The heading line has only the two headings passed in.
    EXPECT_EQ(chartText(*rowsSet, {QStringLiteral("Kelt"), QStringLiteral("Összeg")}),
              QStringLiteral("Kelt\tÖsszeg\t\r\n2026.03.01\t        13\t\t\t\r\n"));
}

TEST_F(CrossTableOfAQuery, ChartOfTheCrossTableTakesItsColumnHeadingsAndKeepsItsPicture)
{
    // The application object must exist before a ChartView, which is a widget, is created.
    test::qtApp();
    ASSERT_TRUE(tablazat(*scope_, {1, 2, 3}));
    ChartView area;
    area.resize(400, 300);
    graf(*scope_, {1, 2, 3}, true, area, -4101);
    EXPECT_EQ(area.drawnKind(), ChartView::Kind::Lines);
    // The partner column gives no series, while the total does. The names come without the leading
    // blanks that the report headings carry.
    EXPECT_EQ(area.seriesNames(), (QStringList{QStringLiteral("2026.01"), QStringLiteral("2026.02"),
                                               QStringLiteral("2026.03"), QStringLiteral("Összesen")}));
    const auto store = set("graftmp");
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->recCount(), 1);
    // The first bytes of the PNG signature show that a real picture was stored, not just an empty
    // record.
    EXPECT_TRUE(store->value(0).bytes().startsWith("\x89PNG"));
    graf(*scope_, {1, 2, 3}, true, area, -4101);
    // Drawing again must not add a second record; `graftmp` holds one picture at a time.
    EXPECT_EQ(store->recCount(), 1);
}

}  // namespace
}  // namespace tav
