/*
 * Sets up a demo folder: subfolders, an SQLite database built from embedded SQL, an odbc.ini that
 * points at it and a startup file that names the same data source. makeDemoFolder() runs these
 * steps in order and stops at the first failure, so odbc.ini is not written when the database
 * could not be built. It can be run again on the same folder: an existing database and startup
 * file are kept, while odbc.ini is written anew with the current path.
 */
#include "db/demo_folder.h"

#include "platform/atomic_file.h"
#include "platform/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sqlite3.h>

namespace tav::db {

namespace {

QString resourceText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Runs the schema and the rows on a new file beside the target, then renames
// it into place: a failed build never leaves a half-made database.
IoStatus buildDatabase(const QString &target)
{
    QTemporaryFile temp(target + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        return IoStatus::failure(QStringLiteral("Nem hozható létre az adatbázis: %1").arg(target));
    // The empty file stays on disk, and SQLite opens a zero-length file as a new, empty database.
    // Until the end of this function, every early return lets the destructor of temp delete it.
    temp.close();

    sqlite3 *db = nullptr;
    int rc = sqlite3_open(QFile::encodeName(temp.fileName()).constData(), &db);
    QString detail;
    if (rc == SQLITE_OK) {
        // Schema and rows run as one transaction; sqlite3_exec stops at the first failing
        // statement, and then the commit is not reached.
        const QByteArray sql = (QStringLiteral("begin;\n") + demoSchemaSql() + QLatin1Char('\n') + demoDataSql()
                                + QStringLiteral("\ncommit;\n"))
                                   .toUtf8();
        char *error = nullptr;
        rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error);
        if (error)
            detail = QString::fromUtf8(error);
        sqlite3_free(error);
    } else {
        // A failed open normally still yields a handle, which holds the error text and has to be
        // closed like a good one. The text is therefore read before sqlite3_close().
        detail = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        return IoStatus::failure(QStringLiteral("Nem hozható létre az adatbázis: %1\n%2").arg(target, detail));
    // A temporary file is private; the database is an ordinary file of the folder.
    QFile::setPermissions(temp.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // QFile::rename does not overwrite: if the target has appeared in the meantime, the call fails
    // and that file stays as it is.
    if (!QFile::rename(temp.fileName(), target))
        return IoStatus::failure(QStringLiteral("Nem hozható létre az adatbázis: %1").arg(target));
    // The temporary name no longer exists after the rename, so nothing is left to delete.
    temp.setAutoRemove(false);
    return IoStatus::success();
}

// unixODBC reads the file as bytes: UTF-8, the file system's own encoding, so
// that the path reaches the driver as it is.
IoStatus writeOdbcIni(const QString &folder, const QString &database)
{
    // The two-argument arg() fills both places in one pass, so a path that itself contains "%1" is
    // written unchanged.
    const QString text = QStringLiteral("[%1]\nDescription=Tavirka demo adatbázis\nDriver=SQLite3\nDatabase=%2\n"
                                        "Timeout=5000\n")
                             .arg(QLatin1String(kDemoDataSource), database);
    return writeFileAtomically(QDir(folder).filePath(QStringLiteral("odbc.ini")), text.toUtf8());
}

IoStatus writeStartupFile(const QString &path)
{
    IniFile ini;
    const QString section = QStringLiteral("Defaults");
    // Server must equal the section name in odbc.ini; both come from kDemoDataSource.
    ini.setValuesFirst(section, {
                                    {QStringLiteral("Server"), QLatin1String(kDemoDataSource)},
                                    {QStringLiteral("ServerTrusted"), QStringLiteral("YES")},
                                    {QStringLiteral("ServerConUser"), QString()},
                                    {QStringLiteral("ServerConPass"), QString()},
                                    {QStringLiteral("UserId"), QStringLiteral("Gazda Béla,Minta Márta")},
                                    {QStringLiteral("Password"), QString()},
                                    {QStringLiteral("Splash"), QStringLiteral("NO")},
                                    {QStringLiteral("BackGround"), QString()},
                                });
    return ini.save(path);
}

}  // namespace

QString demoSchemaSql()
{
    return resourceText(QStringLiteral(":/demo/schema.sql"));
}

QString demoDataSql()
{
    return resourceText(QStringLiteral(":/demo/data.sql"));
}

IoStatus makeDemoFolder(const QString &folder)
{
    // The path goes into odbc.ini as a line of its own.
    for (const QChar c : folder)
        if (c.unicode() < 0x20)
            return IoStatus::failure(QStringLiteral("Érvénytelen mappanév: %1").arg(folder));
    // Made absolute because whoever reads odbc.ini later may have another working directory.
    const QString root = QFileInfo(folder).absoluteFilePath();
    QDir dir(root);
    // "." creates the root folder itself. mkpath() also succeeds for a folder that exists, which
    // lets a second run pass.
    for (const QString &sub : {QStringLiteral("."), QStringLiteral("Common"), QStringLiteral("Images")})
        if (!dir.mkpath(sub))
            return IoStatus::failure(QStringLiteral("Nem hozható létre a mappa: %1").arg(dir.filePath(sub)));

    const QString database = dir.filePath(QLatin1String(kDemoDatabaseFile));
    // Changes made to the demo data survive a second run; deleting the file is the way to get a
    // fresh one.
    if (!QFileInfo::exists(database))
        if (IoStatus st = buildDatabase(database); !st)
            return st;
    if (IoStatus st = writeOdbcIni(root, database); !st)
        return st;
    const QString startup = dir.filePath(QStringLiteral("tav3.ini"));
    if (!QFileInfo::exists(startup))
        if (IoStatus st = writeStartupFile(startup); !st)
            return st;
    return IoStatus::success();
}

}  // namespace tav::db
