/*
 * Builds a working folder step by step and returns the first failure, leaving the steps after it
 * undone. The database is made from SQL texts in the program's resources through SQLite's own C
 * interface, and reports and the optional module are added only right after it was built. The
 * configuration, splash clip, report formats, demo files and filters follow, on new and existing
 * folders alike.
 */
#include "demo/demo_folder.h"

#include "demo/demo_filters.h"
#include "demo/demo_report_formats.h"
#include "demo/demo_reports.h"
#include "demo/demo_video.h"
#include "platform/core/atomic_file.h"
#include "platform/crypto/login_cipher.h"
#include "platform/files/ini_file.h"
#include "platform/files/safe_zip.h"
#include "platform/media/png_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryFile>

#include <sqlite3.h>

namespace tav::demo {

namespace {

QString resourceText(const QString &path)
{
    // A resource that cannot be opened gives an empty text, not an error.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// `<kind>.sql`, then every concern's `<name>.<kind>.sql` in name order, so that
// each part of the system brings its demo tables and rows in a file of its own.
QString seedText(const QString &kind)
{
    // For the kind "schema" this reads schema.sql, then whatever matches *.schema.sql. The dot in
    // the pattern keeps schema.sql itself from being read twice. The line feed between texts keeps
    // a file without a final line end from running into the next one.
    QString text = resourceText(QStringLiteral(":/demo/%1.sql").arg(kind));
    const QDir seeds(QStringLiteral(":/demo"));
    for (const QString &name : seeds.entryList({QStringLiteral("*.%1.sql").arg(kind)}, QDir::Files, QDir::Name))
        text += QLatin1Char('\n') + resourceText(seeds.filePath(name));
    return text;
}

// Runs the schema and the rows on a new file beside the target, then renames
// it into place: a failed build never leaves a half-made database.
IoStatus buildDatabase(const QString &target)
{
    // Made in the target's own folder, so that the later rename stays within one file system.
    QTemporaryFile temp(target + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        return IoStatus::failure(QStringLiteral("Nem hozható létre az adatbázis: %1").arg(target));
    // Closed so that SQLite alone has the file open. The object still owns the name and removes
    // the file on each early return below.
    temp.close();

    sqlite3 *db = nullptr;
    int rc = sqlite3_open(QFile::encodeName(temp.fileName()).constData(), &db);
    QString detail;
    if (rc == SQLITE_OK) {
        // Schema and rows run in one transaction, which spares SQLite a commit for each statement.
        const QByteArray sql = (QStringLiteral("begin;\n") + demoSchemaSql() + QLatin1Char('\n') + demoDataSql()
                                + QStringLiteral("\ncommit;\n"))
                                   .toUtf8();
        char *error = nullptr;
        rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error);
        if (error)
            detail = QString::fromUtf8(error);
        sqlite3_free(error);
    } else {
        // SQLite hands back a connection even when opening fails, so its message can be read here
        // and the close below fits both branches.
        detail = QString::fromUtf8(sqlite3_errmsg(db));
    }
    // Closed before the file is renamed; a transaction left open by a failed script is rolled back
    // here.
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        return IoStatus::failure(QStringLiteral("Nem hozható létre az adatbázis: %1\n%2").arg(target, detail));
    // A temporary file is private; the database is an ordinary file of the folder.
    QFile::setPermissions(temp.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // QFile::rename() does not overwrite: a database that has appeared under the target name
    // meanwhile stays, and the build reports a failure.
    if (!QFile::rename(temp.fileName(), target))
        return IoStatus::failure(QStringLiteral("Nem hozható létre az adatbázis: %1").arg(target));
    // The file now lives under the target name, so there is nothing left for the destructor to
    // remove.
    temp.setAutoRemove(false);
    return IoStatus::success();
}

// unixODBC reads the file as bytes: UTF-8, the file system's own encoding, so
// that the path reaches the driver as it is.
IoStatus writeOdbcIni(const QString &folder, const QString &database)
{
    // Both values go into a single arg() call, so a percent sign and digit within the path are not
    // taken for a place marker.
    const QString text = QStringLiteral("[%1]\nDescription=Tavirka demo adatbázis\nDriver=SQLite3\nDatabase=%2\n"
                                        "Timeout=5000\n")
                             .arg(QLatin1String(kDemoDataSource), database);
    return writeFileAtomically(QDir(folder).filePath(QStringLiteral("odbc.ini")), text.toUtf8());
}

IoStatus writeStartupFile(const QString &path)
{
    IniFile ini;
    const QString section = QStringLiteral("Defaults");
    // Server must name the same data source as the section that writeOdbcIni() writes; both take
    // it from kDemoDataSource.
    ini.setValuesFirst(section, {
                                    {QStringLiteral("Server"), QLatin1String(kDemoDataSource)},
                                    {QStringLiteral("ServerTrusted"), QStringLiteral("YES")},
                                    {QStringLiteral("ServerConUser"), QString()},
                                    {QStringLiteral("ServerConPass"), QString()},
                                    {QStringLiteral("UserId"), QStringLiteral("Gazda Béla,Minta Márta")},
                                    {QStringLiteral("Password"), QString()},
                                    {QStringLiteral("Splash"), QStringLiteral("YES")},
                                    {QStringLiteral("BackGround"), QString()},
                                    // The seal of the rights streams; the demo's streams and
                                    // the update packages use this value until a site changes it.
                                    {QStringLiteral("SiteSecret"), QLatin1String(kDefaultSiteSecret)},
                                });
    return ini.save(path);
}

}  // namespace

// A small framed square.
QByteArray demoButtonPicture()
{
    QImage image(24, 24, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is cleared first; what lies outside the rounded
    // square stays transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QColor(0x1f, 0x4e, 0x79));
    painter.setBrush(QColor(0x5b, 0x9b, 0xd5));
    painter.drawRoundedRect(2, 2, 19, 19, 4, 4);
    // Two white bars, each 10 pixels wide and 3 high: rows 7 to 9 and rows 12 to 14, with two rows
    // of the square between them.
    painter.fillRect(7, 7, 10, 3, Qt::white);
    painter.fillRect(7, 12, 10, 3, Qt::white);
    // The painter has to let go of the image before it is encoded.
    painter.end();
    return pngBytes(image);
}

// Fills in a row that the demo data must already hold: it updates the one whose prgname is
// kDemoModuleName and inserts nothing. The archive, time stamp and picture are ready before the
// database is opened, so a program file that cannot be read leaves the database untouched.
IoStatus addDemoModule(const QString &database, const QString &program)
{
    const QString name = QLatin1String(kDemoModuleName);
    const IoResult<ZipInput> input = zipInputFromFile(program, name + QStringLiteral(".exe"));
    if (!input)
        return IoStatus::failure(input.error());
    ZipInput entry = input.value();
    entry.executable = true;
    const IoResult<QByteArray> archive = createZip({entry});
    if (!archive)
        return IoStatus::failure(archive.error());
    const QByteArray stamp = entry.modified.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    const QByteArray picture = demoButtonPicture();

    sqlite3 *db = nullptr;
    sqlite3_stmt *update = nullptr;
    int rc = sqlite3_open(QFile::encodeName(database).constData(), &db);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db, "update programs set prgzip = ?1, png = ?2, prgtime = ?3 where prgname = ?4", -1,
                                &update, nullptr);
    if (rc == SQLITE_OK) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once. The module name is a constant that
        // outlives the statement, so it is bound without a copy.
        sqlite3_bind_blob(update, 1, archive.value().constData(), int(archive.value().size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(update, 2, picture.constData(), int(picture.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(update, 3, stamp.constData(), int(stamp.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(update, 4, kDemoModuleName, -1, SQLITE_STATIC);
        // An update that matches no row also ends with SQLITE_DONE, so the count of changed rows
        // is checked as well: 0 rows, or 2, is a failure.
        rc = sqlite3_step(update) == SQLITE_DONE && sqlite3_changes(db) == 1 ? SQLITE_OK : SQLITE_ERROR;
    }
    // Copied before the connection that owns the message is closed.
    const QString detail = QString::fromUtf8(sqlite3_errmsg(db));
    // Finalizing a null statement does nothing, so a failed open or prepare can take the same way
    // out.
    sqlite3_finalize(update);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        return IoStatus::failure(QStringLiteral("A bemutató modul nem tárolható: %1\n%2").arg(database, detail));
    return IoStatus::success();
}

QString demoSchemaSql()
{
    return seedText(QStringLiteral("schema"));
}

QString demoDataSql()
{
    return seedText(QStringLiteral("data"));
}

IoStatus makeDemoFolder(const QString &folder, const QString &moduleProgram)
{
    // The path goes into odbc.ini as a line of its own.
    for (const QChar c : folder)
        if (c.unicode() < 0x20)
            return IoStatus::failure(QStringLiteral("Érvénytelen mappanév: %1").arg(folder));
    // Made absolute because the database path goes into odbc.ini and must hold whatever directory
    // a program is started from.
    const QString root = QFileInfo(folder).absoluteFilePath();
    // The entry "." in the list below makes the root folder itself, along with missing parents.
    QDir dir(root);
    // Mentes: the backup folder of setting 82.
    for (const QString &sub : {QStringLiteral("."), QStringLiteral("Common"), QStringLiteral("Images"), QStringLiteral("Mentes")})
        if (!dir.mkpath(sub))
            return IoStatus::failure(QStringLiteral("Nem hozható létre a mappa: %1").arg(dir.filePath(sub)));

    const QString database = dir.filePath(QLatin1String(kDemoDatabaseFile));
    if (!QFileInfo::exists(database)) {
        // The order matters: addDemoModule() opens the database by its final path and needs the
        // programs row that the build puts in. With a database already there, moduleProgram has no
        // effect.
        if (IoStatus st = buildDatabase(database); !st)
            return st;
        if (IoStatus st = addDemoReports(database); !st)
            return st;
        if (!moduleProgram.isEmpty())
            if (IoStatus st = addDemoModule(database, moduleProgram); !st)
                return st;
    }
    if (IoStatus st = writeOdbcIni(root, database); !st)
        return st;
    const QString video = dir.filePath(QStringLiteral("Images/keszvan.avi"));
    if (!QFileInfo::exists(video)) {
        const IoResult<QByteArray> clip = demoSplashVideo();
        if (!clip)
            return IoStatus::failure(clip.error());
        if (IoStatus st = writeFileAtomically(video, clip.value()); !st)
            return st;
    }
    if (IoStatus st = writeReportFormats(root); !st)
        return st;
    if (IoStatus st = writeDemoFiles(root); !st)
        return st;
    const QString startup = dir.filePath(QStringLiteral("tav3.ini"));
    // An existing start-up file is not even opened, so keys that the user has changed stay as they
    // are.
    if (!QFileInfo::exists(startup))
        if (IoStatus st = writeStartupFile(startup); !st)
            return st;
    return writeDemoFilters(root);
}

}  // namespace tav::demo
