/*
 * Makes a demo folder in a temporary directory and checks the report format table in it,
 * def_rep.dbf: four rows after the first run, and a table already there left alone by the second.
 * Each row is flattened to one text, so a single list comparison covers element, font, size and
 * bold flag.
 */
#include "demo/demo_folder.h"
#include "platform/table/local_table.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace tav::demo {
namespace {

// The four lines in order, "element|font|size|bold".
QStringList formatRows(const QString &path)
{
    QStringList out;
    const TableOpenResult opened = LocalTable::open(path);
    // Tested before the store is dereferenced; the text returned then shows up in the failed
    // comparison.
    if (!opened.ok())
        return {QStringLiteral("(nem nyitható)")};
    const RowStore &rows = *opened.store;
    for (int row = 0; row < rows.rowCount(); ++row)
        out << QStringList{rows.value(row, 0).text().trimmed(), rows.value(row, 1).text().trimmed(),
                           rows.value(row, 2).toDisplayString().trimmed(), rows.value(row, 3).toBool() ? "B" : "-"}
                   .join(u'|');
    return out;
}

TEST(DemoReportFormats, TheFolderGetsTheFourLinesAndKeepsAUsersOwn)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(makeDemoFolder(tmp.path()).ok());
    const QString path = QDir(tmp.path()).filePath(QStringLiteral("def_rep.dbf"));
    EXPECT_EQ(formatRows(path), (QStringList{"TITLE|Arial|14|B", "DATE|Arial|8|-", "HEADER|Arial|10|B",
                                             "FIELD|Courier New|10|-"}));
    // A folder made again keeps what its user changed.
    RowStore own(FieldList{Field{QStringLiteral("field_name"), Type::Character, 10}});
    own.append({Value::character(QStringLiteral("TITLE"))});
    // Replaces the four rows on disk with one, so a count of 1 after the second run means the
    // table was not written anew.
    ASSERT_EQ(LocalTable::writeTable(path, own.fields(), &own).number, 0);
    ASSERT_TRUE(makeDemoFolder(tmp.path()).ok());
    EXPECT_EQ(formatRows(path).size(), 1);
}

}  // namespace
}  // namespace tav::demo
