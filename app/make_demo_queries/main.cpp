// tav_make_demo_queries <descriptions folder> <seed file>: writes the demo's
// stored queries, each `*.txt` of the folder (stored_query_text.h), zipped as
// the stored reports keep them, into the seed file of the demo database.
// scripts/make-demo-queries.sh runs it on demo/queries.

#include "platform/core/atomic_file.h"
#include "query/stored_query_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

// Returns 2 for wrong usage and 1 for any failure. Every description is read and zipped before the
// output is touched, so one bad file leaves the existing seed file as it was.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "Használat: tav_make_demo_queries <leírások mappája> <kimenő sql állomány>\n";
        return 2;
    }
    const QDir folder(args[1]);
    // Sorting by name keeps the order of the rows the same from run to run.
    const QStringList names = folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    // Without a single row the insert statement would end after `values` and be invalid SQL.
    if (names.isEmpty()) {
        err << "Nincs lekérdezés leírás (*.txt) itt: " << folder.path() << '\n';
        return 1;
    }
    QString about;
    QStringList values;
    for (const QString &name : names) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            err << "Nem olvasható: " << file.fileName() << '\n';
            return 1;
        }
        const tav::IoResult<tav::StoredQueryText> query = tav::readStoredQueryText(QString::fromUtf8(file.readAll()));
        // An error in reading is passed on as the archive's error, so the one check below covers
        // both steps, and query.value() may be used after it.
        const tav::IoResult<QByteArray> archive = query ? tav::storedQueryArchive(query.value())
                                                        : tav::IoResult<QByteArray>::failure(query.error());
        if (!archive) {
            err << name << ": " << archive.error() << '\n';
            return 1;
        }
        about += QStringLiteral("-- %1: %2\n").arg(query.value().riportnev, query.value().description);
        // The archive becomes a blob literal: the bytes 50 4B are written X'504b'. The id is
        // filled in first; the last arg() fills %2 and %3 in one pass, so a percent sign in the
        // name is not taken for a placeholder.
        values << QStringLiteral("    (%1, '%2', X'%3')")
                      .arg(query.value().riportid)
                      .arg(query.value().riportnev, QString::fromLatin1(archive.value().toHex()));
    }
    const QString sql = QStringLiteral("-- The query builder's stored queries, zipped as the stored reports keep them.\n"
                                       "-- Made by scripts/make-demo-queries.sh from demo/queries/*.txt: change those and run it again.\n")
                        + about
                        + QStringLiteral("-- High ids, apart from the reports that updates bring by id.\n"
                                         "insert into ebriport (riportid, riportnev, frx) values\n")
                        + values.join(QStringLiteral(",\n")) + QStringLiteral(";\n");
    if (const tav::IoStatus written = tav::writeFileAtomically(args[2], sql.toUtf8()); !written) {
        err << written.error() << '\n';
        return 1;
    }
    return 0;
}
