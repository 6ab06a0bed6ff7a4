/*
 * Shows a result set through Qt's table model and edits it the same way. The first test gives the
 * set a deleted record, a filter and a descending tag before the model is made, and checks which
 * record appears in which row. The second writes texts into cells and follows them down to the
 * stored record, counting the change signals on the way.
 */
#include "platform/rows/result_set_model.h"

#include "result_set_fixture.h"

#include <gtest/gtest.h>

using namespace tav;
using namespace tav::testing;

namespace {

QStringList column(const ResultSetModel &model, int c)
{
    QStringList out;
    // Texts come padded to the field width, so they are trimmed before comparing.
    for (int r = 0; r < model.rowCount(); ++r)
        out.append(model.data(model.index(r, c)).toString().trimmed());
    return out;
}

TEST(ResultSetModel, RowsAreTheVisibleRecordsInOrder)
{
    // Ids 1 to 5 are d, b, a, c, e. Deleting record 3 drops a and the filter drops e; descending
    // by name leaves d, c, b, which are records 1, 4 and 2.
    auto set = namesSet({"d", "b", "a", "c", "e"});
    set->go(3);
    set->deleteRecord();
    set->setFilter(predicate([](const RowView &r) { return r.value(0).toInt() != 5; }));
    set->index(IndexTagDefinition::on(QStringLiteral("name"), fieldKey(QStringLiteral("name")), true));

    ResultSetModel model(set);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(column(model, 1), qsl({"d", "c", "b"}));
    EXPECT_EQ(model.recnoAt(0), 1);
    EXPECT_EQ(model.rowOfRecno(2), 2);
    EXPECT_EQ(model.rowOfRecno(3), -1) << "the deleted record is not shown";
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("name"));
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("1"));

    set->setOrder(0);
    set->clearFilter();
    // Order and filter were changed on the set itself, so the model is refreshed before it is
    // read. The deleted a stays out and e is back.
    model.refresh();
    EXPECT_EQ(column(model, 1), qsl({"d", "b", "c", "e"}));
}

TEST(ResultSetModel, SetDataWritesThroughReplace)
{
    auto set = ResultSet::create(QStringLiteral("t"), {field("name", Type::Character, 5), field("n", Type::Numeric, 6, 2),
                                                       field("d", Type::Date, 8), field("l", Type::Logical, 1)});
    // Two records: row 1 is edited, and row 0 shows whether an edit goes astray.
    set->appendBlank();
    set->appendBlank();
    ResultSetModel model(set);
    int changed = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&changed] { ++changed; });

    // A refused text must leave the cell at its previous value, so `shown` repeats the last
    // accepted one. The decimal comma is accepted and shown as a point with two decimals.
    struct Case { int column; const char *text; bool accepted; const char *shown; };
    const Case cases[] = {
        {0, "abc", true, "abc  "},
        {1, "12,5", true, "12.50"},
        {1, "tizenkettő", false, "12.50"},
        {2, "2024.02.29", true, "2024.02.29"},
        {2, "2024.13.01", false, "2024.02.29"},
        {3, ".T.", true, ".T."},
        {3, "talán", false, ".T."},
    };
    for (const Case &c : cases) {
        const QModelIndex index = model.index(1, c.column);
        EXPECT_TRUE(model.flags(index) & Qt::ItemIsEditable);
        EXPECT_EQ(model.setData(index, QString::fromUtf8(c.text)), c.accepted) << c.text;
        EXPECT_EQ(model.data(index, Qt::EditRole).toString(), QString::fromUtf8(c.shown)) << c.text;
    }
    // One signal for each of the four accepted edits and none for the three refused ones.
    EXPECT_EQ(changed, 4);
    EXPECT_EQ(set->recno(), 2) << "the edited record is current";
    EXPECT_EQ(set->store()->value(0, 0).text(), QStringLiteral("     ")) << "the other record is untouched";
    // The set has two rows, so this index is invalid and the write is refused.
    EXPECT_FALSE(model.setData(model.index(5, 0), QStringLiteral("x")));
}

}  // namespace
