/*
 * Builds a table of four font and layout rows in memory and writes it out in one go, unless the
 * target already exists. One field list serves both the row store and the written table, so the
 * two cannot drift apart. A failure of either step comes back as an IoStatus with a message.
 */
#include "demo/demo_report_formats.h"

#include "platform/table/local_table.h"

#include <QDir>
#include <QFileInfo>

namespace tav::demo {

IoStatus writeReportFormats(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("def_rep.dbf"));
    if (QFileInfo::exists(path))
        return IoStatus::success();
    const auto text = [](const char *name, int width) { return Field{QString::fromLatin1(name), Type::Character, width}; };
    const auto number = [](const char *name, int width) { return Field{QString::fromLatin1(name), Type::Numeric, width}; };
    const auto flag = [](const char *name) { return Field{QString::fromLatin1(name), Type::Logical, 1}; };
    // The order matters: the rows below list their eleven values by position, so a field added or
    // moved here needs the same change there.
    const FieldList fields{text("field_name", 10), text("fontname", 25), number("fontsize", 2), flag("fontbold"),
                           flag("fontitalic"),     flag("fontunder"),    flag("fontstrike"),   number("fontwidth", 1),
                           number("width", 5),     number("alighment", 1), number("interval", 5)};
    struct Format {
        const char *element, *font;
        int size;
        bool bold;
        int alignment;
    };
    // Alignment 3 centres the title; the others start at the left.
    const Format formats[] = {{"TITLE", "Arial", 14, true, 3},
                              {"DATE", "Arial", 8, false, 1},
                              {"HEADER", "Arial", 10, true, 1},
                              {"FIELD", "Courier New", 10, false, 1}};
    RowStore rows(fields);
    for (const Format &f : formats) {
        // TITLE, for example, becomes Arial, 14, bold true, three false flags, 3, 0, alignment 3
        // and 0.
        const Row row{Value::character(QString::fromLatin1(f.element)), Value::character(QString::fromLatin1(f.font)),
                      Value::number(f.size),  Value::logical(f.bold), Value::logical(false), Value::logical(false),
                      Value::logical(false),  Value::number(3),       Value::number(0),      Value::number(f.alignment),
                      Value::number(0)};
        // A result of zero or less means the row was refused; the run then ends before the table
        // is written.
        if (rows.append(row) <= 0)
            return IoStatus::failure(rows.lastError());
    }
    const TableError written = LocalTable::writeTable(path, fields, &rows);
    if (written.number != 0)
        return IoStatus::failure(QStringLiteral("Nem írható a(z) %1: %2").arg(path, written.message));
    return IoStatus::success();
}

}  // namespace tav::demo
