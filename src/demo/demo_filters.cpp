/*
 * Writes one ready-made filter file, a table with a row for each condition, unless a file of that
 * name exists. The rows are gathered in a RowStore first and written in one call.
 */
#include "demo/demo_filters.h"

#include "platform/table/local_table.h"

#include <QDir>
#include <QFileInfo>

namespace tav::demo {

namespace {

// The columns of a filter file, as the filter dialog writes them.
FieldList filterFileFields()
{
    return {{QStringLiteral("fejlec"), Type::Character, 25},    {QStringLiteral("rel"), Type::Character, 1},
            {QStringLiteral("ertek"), Type::Character, 50},     {QStringLiteral("kapcs"), Type::Character, 4},
            {QStringLiteral("strunev"), Type::Character, 8},    {QStringLiteral("field_name"), Type::Character, 10},
            {QStringLiteral("field_type"), Type::Character, 1}, {QStringLiteral("gen_mezo"), Type::Logical, 1},
            {QStringLiteral("generalt"), Type::Logical, 1}};
}

// The nine values must stay in the order of the nine fields of filterFileFields(), as nothing here
// matches them by name. The connective follows from the caption: "Város" gives a row with "És",
// while the blank row's empty caption leaves it empty too. Texts are read as UTF-8 because of the
// accents.
Row condition(const char *caption, const char *relation, const char *value, const char *table, const char *field,
              const char *type)
{
    const auto text = [](const char *s) { return Value::character(QString::fromUtf8(s)); };
    return {text(caption), text(relation), text(value),  text(*caption ? "És" : ""), text(table),
            text(field),   text(type),     Value::logical(false), Value::logical(false)};
}

}  // namespace

IoStatus writeDemoFilters(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("PARTNER_budapesti.sel"));
    if (QFileInfo::exists(path))
        return IoStatus::success();
    const FieldList fields = filterFileFields();
    RowStore rows(fields);
    // Budapest is town 1 of the demo's towns; the blank row is where the next condition goes.
    rows.append(condition("Város", "=", "1", "PARTNER", "varosid", "I"));
    rows.append(condition("", "", "", "", "", ""));
    const TableError error = LocalTable::writeTable(path, fields, &rows);
    // Error number 0 means the table was written; the message counts only otherwise.
    if (error.number != 0)
        return IoStatus::failure(error.message);
    return IoStatus::success();
}

}  // namespace tav::demo
