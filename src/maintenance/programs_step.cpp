// Module programs and documentation into the database.

#include "db/markers.h"
#include "foundation/utility.h"
#include "maintenance/update_step.h"
#include "maintenance/update_steps.h"
#include "platform/core/codepage.h"
#include "platform/core/file_paths.h"
#include "platform/files/safe_zip.h"
#include "platform/rows/data_scope.h"

#include <QFileInfo>
#include <QHash>

namespace tav {

namespace {

const QString kProgramInsert = QStringLiteral(
    "insert into programs (prgid, prgname, prgtitle, prgzip, prgtime, png, pngname, prgujdons) "
    "values (?prgid, ?prgname, ?prgtitle, ?prgzip, ?prgtime, ?png, ?pngname, ?prgujdons)");
// In the order of the select in storedPrograms, which reads by position and takes the names from
// here. They are also the markers of kProgramInsert, so a new column has to go into all of these
// and into the loop's count of 8.
const char *const kProgramColumns[] = {"prgid", "prgname", "prgtitle", "prgzip", "prgtime", "png", "pngname", "prgujdons"};

// The stored rows by program id, as values of the insert.
QHash<qint64, db::MapResolver> storedPrograms(const UpdateStep &step)
{
    QHash<qint64, db::MapResolver> stored;
    std::shared_ptr<ResultSet> rows;
    // A table that cannot be read gives an empty map, just like one without rows.
    if (!step.query(QStringLiteral("select prgid, prgname, prgtitle, prgzip, prgtime, png, pngname, prgujdons from programs"),
                    db::NoParameters(), rows))
        return stored;
    for (bool more = rows->goTop(); more && !rows->eof(); more = rows->skip()) {
        db::MapResolver row;
        for (int i = 0; i < 8; ++i)
            row.set(QLatin1String(kProgramColumns[i]), rows->value(i));
        // Should an id occur twice, the later row wins.
        stored.insert(rows->value(0).toInt(), row);
    }
    return stored;
}

// A package column that holds bytes: binary as it is, text in the code page
// the package was written in.
Value bytesOf(const ResultSet &set, const QString &name)
{
    // A missing column and a null both end as a null value.
    const Value v = set.value(name).value_or(Value());
    // Empty text becomes null, not binary data of length zero.
    if (v.isText())
        return v.text().isEmpty() ? Value() : Value::binary(toCodePage(v.text(), CodePage::Cp1250));
    // Values that are neither text nor binary are dropped to null.
    return v.isBinary() ? v : Value();
}

// The row of one program, or nullopt (told) when its exe is missing or
// cannot be packed.
std::optional<db::MapResolver> packedProgram(const UpdateStep &step, const ResultSet &p)
{
    const QString given = rowText(p, QStringLiteral("prgname")).trimmed();
    // The name is about to become part of a path, so one that safeFileName refuses or changes is
    // treated like a missing exe.
    const std::optional<QString> name = safeFileName(given);
    const QString exe = resolvePath(step.folder(), QStringLiteral("exe/%1.exe").arg(name.value_or(given)));
    if (!name || *name != given || !QFileInfo(exe).isFile()) {
        messagebox2(QStringLiteral("Nincs meg a(z) %1.exe file").arg(given), msgbox::IconStop);
        return std::nullopt;
    }
    // The entry is named <prgname>.exe inside the zip, without the folder it came from.
    IoResult<ZipInput> input = zipInputFromFile(exe, *name + QStringLiteral(".exe"));
    std::optional<QByteArray> zip;
    if (input) {
        // Has to be set before createZip, which is given a copy of the entry.
        input.value().executable = true;
        if (IoResult<QByteArray> packed = createZip({input.value()}))
            zip = packed.value();
    }
    // Reached both when the exe could not be read and when it could not be packed.
    if (!zip) {
        messagebox2(QStringLiteral("Nem sikerült a tömörítés! (libzip)"), msgbox::IconStop);
        return std::nullopt;
    }
    // The program's time is the exe's own, cut to the minute: 14:35:48.120 is stored as
    // 14:35:00.000.
    QDateTime time = input.value().modified;
    time.setTime(QTime(time.time().hour(), time.time().minute()));
    // The notes are optional; a program without doc/<prgname>.rtf gets a null.
    const QString notes = QStringLiteral("doc/%1.rtf").arg(*name);
    db::MapResolver row;
    row.set(QStringLiteral("prgid"), Value::integer(rowNumber(p, QStringLiteral("prgid"))));
    row.set(QStringLiteral("prgname"), Value::character(*name));
    row.set(QStringLiteral("prgtitle"), Value::character(rowText(p, QStringLiteral("prgtitle"))));
    row.set(QStringLiteral("prgzip"), Value::binary(*zip));
    row.set(QStringLiteral("prgtime"), Value::dateTime(DateTime(time)));
    row.set(QStringLiteral("png"), p.value(QStringLiteral("png")).value_or(Value()));
    row.set(QStringLiteral("pngname"), Value::character(rowText(p, QStringLiteral("pngname"))));
    row.set(QStringLiteral("prgujdons"), QFileInfo(resolvePath(step.folder(), notes)).isFile()
                                                     ? Value::memo(fileText(step.fileBytes(notes)))
                                                     : Value());
    return row;
}

}  // namespace

void exek(const UpdateStep &step)
{
    std::shared_ptr<ResultSet> programs = step.openTable(QStringLiteral("programs"));
    if (!programs)
        return;
    // Read before replaceRows puts the new rows in place of these, since they are the fallback for
    // programs that cannot be packed.
    const QHash<qint64, db::MapResolver> stored = storedPrograms(step);
    QList<db::MapResolver> rows;
    // A program that cannot be packed goes back in with its stored row, or is left out when it has
    // none. With ids 1, 2 and 3 in the package and the exe of 2 missing, three rows are written if
    // 2 was stored before, else two. Stored programs that the package does not list are not
    // collected.
    for (bool more = programs->goTop(); more && !programs->eof(); more = programs->skip()) {
        if (std::optional<db::MapResolver> row = packedProgram(step, *programs))
            rows << *row;
        else if (const auto old = stored.constFind(rowNumber(*programs, QStringLiteral("prgid"))); old != stored.cend())
            rows << *old;
    }
    // All rows are in memory by now, so the package table can be closed before the database table
    // of the same name is rewritten.
    step.scope().close(QStringLiteral("programs"));
    replaceRows(step, QStringLiteral("programs"), kProgramInsert, rows, QStringLiteral("Programok frissítése nem sikerült!"));
}

void dokumentacio(const UpdateStep &step)
{
    std::shared_ptr<ResultSet> docs = step.openTable(QStringLiteral("ebdocok"));
    if (!docs)
        return;
    // Collected in full first, so the stored documents are touched only once the package has been
    // read.
    QList<db::MapResolver> rows;
    for (bool more = docs->goTop(); more && !docs->eof(); more = docs->skip())
        rows << db::MapResolver{{QStringLiteral("neve"), Value::character(rowText(*docs, QStringLiteral("neve")))},
                                {QStringLiteral("docneve"), Value::character(rowText(*docs, QStringLiteral("docneve")))},
                                {QStringLiteral("docfiletxt"), bytesOf(*docs, QStringLiteral("docfiletxt"))}};
    step.scope().close(QStringLiteral("ebdocok"));
    // The change time of EBDOCOK moves only after a replace that succeeded, so a failed one does
    // not announce new documents.
    if (replaceRows(step, QStringLiteral("ebdocok"),
                    QStringLiteral("insert into ebdocok (neve, docneve, docfiletxt) values (?neve, ?docneve, ?docfiletxt)"),
                    rows, QStringLiteral("A dokumentáció frissítése nem sikerült!")))
        step.gateway(QStringLiteral("update tablak set valtozott=getdate() where tablanev='EBDOCOK'"));
}

}  // namespace tav
