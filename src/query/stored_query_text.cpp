/*
 * Turns a readable description of a query into rows of a query file, and such rows into a zip
 * archive. Reading goes line by line: a bracket line opens a new row, and the assignments after it
 * fill that row until the next bracket. The first bad line stops the reading with its number.
 * Archiving writes the rows as a table in a temporary folder and packs the files from there with a
 * fixed time stamp.
 */
#include "query/stored_query_text.h"

#include "platform/files/safe_zip.h"
#include "platform/table/local_table.h"
#include "query/work_tables.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tav {

namespace {

// Archives of the same rows are alike to the byte: the files and their
// entries carry this time, not the time they were made.
const QDateTime kStamp(QDate(2026, 1, 2), QTime(8, 0));

// Converts the text of one cell by the type of its column. A failure holds only the reason; the
// reader adds the column name and the line number. Text that is too long is refused rather than
// cut.
IoResult<Value> valueOf(const Field &field, const QString &text)
{
    switch (field.type) {
    case Type::Logical:
        if (text == QLatin1String("T") || text == QLatin1String("F"))
            return Value::logical(text == QLatin1String("T"));
        return IoResult<Value>::failure(QStringLiteral("T vagy F kell"));
    case Type::Numeric:
        if (const std::optional<Decimal> number = Decimal::parse(text))
            return Value::number(*number);
        return IoResult<Value>::failure(QStringLiteral("szám kell"));
    case Type::Memo:
        return Value::memo(text);
    default:
        if (text.size() > field.width)
            return IoResult<Value>::failure(QStringLiteral("legfeljebb %1 karakter fér el").arg(field.width));
        return Value::character(text);
    }
}

}  // namespace

IoResult<StoredQueryText> readStoredQueryText(const QString &text)
{
    const FieldList fields = work_tables::alkFields({});
    StoredQueryText query;
    query.rows = std::make_shared<RowStore>(fields);
    RowStore &rows = *query.rows;
    const QStringList kinds{alk_kind::fields, alk_kind::conditions, alk_kind::elements, alk_kind::levels};
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Counted from 1, so that the number in a message is the one an editor shows; the list itself
    // is read at `number - 1`.
    for (int number = 1; number <= lines.size(); ++number) {
        const QString line = lines[number - 1].trimmed();
        const auto fail = [number](const QString &what) {
            return IoResult<StoredQueryText>::failure(QStringLiteral("Hibás lekérdezés leírás, %1. sor: %2").arg(number).arg(what));
        };
        // Comment lines may stand inside a block too. An empty "#" line does not use up the
        // description, because the next comment still finds it empty.
        if (line.startsWith(QLatin1Char('#'))) {
            if (query.description.isEmpty())
                query.description = line.mid(1).trimmed();
            continue;
        }
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString kind = line.mid(1, line.size() - 2).trimmed();
            if (!kinds.contains(kind))
                return fail(QStringLiteral("ismeretlen sorfajta: %1").arg(kind));
            // The bracket line creates the row and sets its column 0, the kind; the other columns
            // stay blank until a line names them.
            const int recno = rows.appendBlank();
            rows.replace(recno, 0, Value::character(kind));
            continue;
        }
        // The line is split at its first equals sign, so a value may contain more of them: "ertek
        // = a=b" gives "a=b".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            return fail(QStringLiteral("\"oszlop = érték\" kell"));
        const QString name = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // Until the first bracket line there is no row to fill, so the lines belong to the query
        // itself.
        if (rows.rowCount() == 0) {
            if (name == QLatin1String("riportid")) {
                bool ok = false;
                query.riportid = value.toInt(&ok);
                if (!ok || query.riportid <= 0)
                    return fail(QStringLiteral("a riportid pozitív egész szám"));
            } else if (name == QLatin1String("riportnev")) {
                query.riportnev = value;
            } else {
                return fail(QStringLiteral("az első sor előtt csak riportid és riportnev állhat"));
            }
            continue;
        }
        const int column = fieldIndex(fields, name);
        // Column 0 is refused like an unknown one, since only the bracket line may set the kind.
        if (column <= 0)
            return fail(QStringLiteral("nincs ilyen oszlop: %1").arg(name));
        const IoResult<Value> cell = valueOf(fields[column], value);
        if (!cell)
            return fail(QStringLiteral("%1: %2").arg(name, cell.error()));
        // Record numbers start at 1, so the row count is also the number of the row opened last.
        if (!rows.replace(rows.rowCount(), column, cell.value()))
            return fail(rows.lastError());
    }
    // A `riportid` that was given is above 0, so 0 here means that the line was missing.
    if (query.riportid == 0 || query.riportnev.isEmpty())
        return IoResult<StoredQueryText>::failure(QStringLiteral("Hibás lekérdezés leírás: hiányzik a riportid vagy a riportnev."));
    if (rows.rowCount() == 0)
        return IoResult<StoredQueryText>::failure(QStringLiteral("Hibás lekérdezés leírás: nincs egy sora sem."));
    return query;
}

// Expects `rows` to be set, as the reader leaves it. The folder is removed on return, so the files
// are read into memory before the zip is made.
IoResult<QByteArray> storedQueryArchive(const StoredQueryText &query)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return IoResult<QByteArray>::failure(QStringLiteral("Nem hozható létre átmeneti mappa."));
    const QString stem = query.riportnev.toLower();
    const QString table = folder.filePath(stem + QStringLiteral(".alk"));
    const TableError written = LocalTable::writeCopy(table, query.rows->fields(), query.rows.get(), kStamp);
    if (written.number != 0)
        return IoResult<QByteArray>::failure(written.message);
    QList<ZipInput> files;
    // The order of the names is fixed as well, which keeps the archive alike from run to run. If
    // either file cannot be opened, no archive is made.
    for (const QString &name : {stem + QStringLiteral(".alk"), stem + QStringLiteral(".fpt")}) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return IoResult<QByteArray>::failure(QStringLiteral("Nem olvasható: %1").arg(file.fileName()));
        files.append({name, file.readAll(), kStamp, false});
    }
    return createZip(files);
}

}  // namespace tav
