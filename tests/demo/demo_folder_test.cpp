/*
 * Builds demo folders with makeDemoFolder() in temporary places and looks at what came out: the
 * database through the sqlite3 C API, the settings through the ini reader, the printed list as raw
 * bytes, the tables through LocalTable. A second run over a used folder must keep the user's
 * changes and put back a missing odbc.ini. The rest covers ODBC: a query by a child process, a
 * path that must be refused, and the switch of the ODBCINI variable.
 */
#include "demo/demo_folder.h"
#include "db/odbc_ini.h"

#include "demo/demo_reports.h"
#include "platform/core/codepage.h"
#include "platform/files/ini_file.h"
#include "platform/files/mem_file.h"
#include "platform/files/safe_zip.h"
#include "platform/table/local_table.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace tav::demo {
using namespace db;
namespace {

// A file that cannot be opened reads as empty text, so the callers' contains() checks fail in the
// ordinary way.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// One value of the first row of `sql`, straight through the sqlite3 C API.
QString sqliteValue(const QString &file, const char *sql)
{
    sqlite3 *db = nullptr;
    QString out;
    // Without SQLITE_OPEN_CREATE a missing file is an error and not a new empty database. Write
    // access is needed because one caller passes an insert.
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        // A single step is enough for `insert ... returning` as well: SQLite makes all the changes
        // before it returns the first row.
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        // The text belongs to the statement, so it is copied into `out` before this. The statement
        // has to go before the connection, which sqlite3_close() would otherwise refuse to close.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

TEST(DemoFolder, BuildsAWorkingFolderFromNothingAndTwiceWithoutHarm)
{
    QTemporaryDir tmp;
    const QString folder = tmp.filePath(QStringLiteral("munka könyvtár"));  // not made yet
    const IoStatus first = makeDemoFolder(folder);
    ASSERT_TRUE(first.ok()) << first.error().toStdString();

    const QDir dir(folder);
    EXPECT_TRUE(dir.exists(QStringLiteral("Common")));
    EXPECT_TRUE(dir.exists(QStringLiteral("Images")));
    QFile video(dir.filePath(QStringLiteral("Images/keszvan.avi")));
    ASSERT_TRUE(video.open(QIODevice::ReadOnly));
    // An AVI file starts with "RIFF" and four size bytes, so "AVI " fills bytes 8 to 11, the end
    // of the first twelve.
    EXPECT_TRUE(video.read(12).endsWith("AVI "));
    const QString ini = dir.filePath(QStringLiteral("tav3.ini"));
    EXPECT_EQ(readProfileString(ini, QStringLiteral("Defaults"), QStringLiteral("Server")), QStringLiteral("tavirka"));
    EXPECT_EQ(readProfileString(ini, QStringLiteral("Defaults"), QStringLiteral("UserId")),
              QStringLiteral("Gazda Béla,Minta Márta"));
    // Section and key are written in lower case on purpose: they are found without regard to case.
    EXPECT_EQ(readProfileString(ini, QStringLiteral("defaults"), QStringLiteral("servertrusted")), QStringLiteral("YES"));
    const QString database = dir.filePath(QStringLiteral("tavirka.db"));
    // The line break at the end makes sure that the whole path is there with nothing after it.
    EXPECT_TRUE(readText(dir.filePath(QStringLiteral("odbc.ini")))
                    .contains(QStringLiteral("[tavirka]\nDescription=Tavirka demo adatbázis\nDriver=SQLite3\nDatabase=")
                              + database + QLatin1Char('\n')));
    EXPECT_EQ(sqliteValue(database, "select usernev from users where userid = 1"), QStringLiteral("Gazda Béla"));
    EXPECT_EQ(sqliteValue(database, "select count(*) from users"), QStringLiteral("2"));
    EXPECT_EQ(sqliteValue(database, "select ev from evek"), QStringLiteral("2026"));
    EXPECT_EQ(sqliteValue(database, "select count(*) from kidoszak"), QStringLiteral("14"));

    // The user's work and choices survive a second run.
    ASSERT_EQ(sqliteValue(database, "insert into stations (stationnev) values ('gep1') returning stationid"),
              QStringLiteral("1"));
    // Stands for a choice made by the user; the second run must not write the default over it.
    IniFile edited = IniFile::load(ini).value();
    edited.setValue(QStringLiteral("Defaults"), QStringLiteral("Splash"), QStringLiteral("YES"));
    ASSERT_TRUE(edited.save(ini).ok());
    QFile::remove(dir.filePath(QStringLiteral("odbc.ini")));
    QDir(folder).rmdir(QStringLiteral("Images"));

    const IoStatus second = makeDemoFolder(folder);
    ASSERT_TRUE(second.ok()) << second.error().toStdString();
    EXPECT_EQ(sqliteValue(database, "select stationnev from stations"), QStringLiteral("gep1"));
    EXPECT_EQ(readProfileString(ini, QStringLiteral("Defaults"), QStringLiteral("Splash")), QStringLiteral("YES"));
    EXPECT_TRUE(dir.exists(QStringLiteral("odbc.ini")));
    EXPECT_TRUE(dir.exists(QStringLiteral("Images")));
    // No file whose name continues the database's with a dot may be left beside it.
    EXPECT_TRUE(dir.entryList({QStringLiteral("tavirka.db.*")}, QDir::Files).isEmpty());
}

TEST(DemoFolder, StoresTheReportTemplatesAndWritesTheListAndTableFiles)
{
    QTemporaryDir tmp;
    const IoStatus made = makeDemoFolder(tmp.path());
    ASSERT_TRUE(made.ok()) << made.error().toStdString();
    const QDir dir(tmp.path());
    const QString database = dir.filePath(QStringLiteral("tavirka.db"));
    // `!` makes the underscore literal, so only names that begin with "XA_" are left out. The
    // inner query sorts by id, which gives the names their order.
    EXPECT_EQ(sqliteValue(database, "select group_concat(riportnev, ',') from (select riportnev from ebriport "
                                   "where riportnev not like 'XA!_%' escape '!' order by riportid)"),
              QStringLiteral("partner,stat1,minta"));
    // The partner list travels with its logo.
    const IoResult<QList<ZipEntry>> partner = listZip(demoReportArchive(QStringLiteral("partner")).value());
    ASSERT_TRUE(partner.ok());
    QStringList names;
    for (const ZipEntry &entry : partner.value())
        names << entry.name;
    // Compares the whole list, so the order of the entries counts and an extra one fails too.
    EXPECT_EQ(names, (QStringList{QStringLiteral("partner.frx"), QStringLiteral("logo.png")}));
    EXPECT_TRUE(readText(dir.filePath(QStringLiteral("minta.frx"))).contains(QStringLiteral("<report version=\"1\">")));

    QFile list(dir.filePath(QStringLiteral("demo.lst")));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QByteArray bytes = list.readAll();
    for (const char *marker : {"   1.oldal", "   2.oldal", "   3.oldal"})
        EXPECT_TRUE(bytes.contains(marker)) << marker;
    // As many form feeds as page numbers: the last page is ended by one too.
    EXPECT_EQ(bytes.count('\f'), 3);
    // The literal is split because a hex escape takes in every hex digit that follows, and E is
    // one: "\x1bE" would be read as a single, too large character.
    EXPECT_TRUE(bytes.contains("\x1b" "E") && bytes.contains('\x0f'));
    EXPECT_TRUE(bytes.contains(toCodePage(QStringLiteral("Őrző-védő"), CodePage::Cp852))) << "the list is in code page 852";

    const IoResult<MemVariables> marks = readMemFile(dir.filePath(QStringLiteral("printers.mem")));
    ASSERT_TRUE(marks.ok());
    ASSERT_EQ(marks.value().size(), 2);
    EXPECT_EQ(marks.value()[0].value.text(), QStringLiteral("<S>"));

    for (const char *table : {"forg2024.dbf", "forg2025.dbf"}) {
        TableOpenResult opened = LocalTable::open(dir.filePath(QString::fromLatin1(table)));
        ASSERT_TRUE(opened.ok()) << table << " " << opened.error.message.toStdString();
        EXPECT_EQ(opened.store->rowCount(), 24) << table;
    }
}

TEST(DemoFolder, DataSourceOfTheFolderReachesTheDatabase)
{
    // unixODBC keeps the first odbc.ini it read for the whole process, so the
    // folder's own file is tried by the driver manager's query tool.
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql"));
    if (isql.isEmpty())
        GTEST_SKIP() << "isql (unixodbc) is not installed";
    QTemporaryDir tmp;
    ASSERT_TRUE(makeDemoFolder(tmp.path()).ok());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set for the child only; this process keeps its own ODBCINI.
    env.insert(QStringLiteral("ODBCINI"), tmp.filePath(QStringLiteral("odbc.ini")));
    p.setProcessEnvironment(env);
    p.start(isql, {QStringLiteral("-b"), QStringLiteral("-d|"), QStringLiteral("-x0x7c"), QString::fromLatin1(kDemoDataSource)});
    ASSERT_TRUE(p.waitForStarted());
    // The joined text "user:Minta Márta" is not in the statement itself, so it can only come from
    // a result row and not from an echo of the input.
    p.write("select 'user:' || usernev from users where userid = 2\n");
    // The end of the input is what lets isql finish; without it the wait below would run into its
    // time limit.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished());
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("user:Minta Márta"))) << out.toStdString();
}

TEST(DemoFolder, RefusesAPathThatWouldBreakOdbcIni)
{
    QTemporaryDir tmp;
    // The line break would end the Database line, and the rest of the name would be read as a
    // Driver setting of its own.
    EXPECT_FALSE(makeDemoFolder(tmp.filePath(QStringLiteral("a\nDriver=evil"))).ok());
}

}  // namespace
}  // namespace tav::demo

namespace tav::demo {
using namespace db;
namespace {

TEST(OdbcIni, PointsTheDriverManagerAtTheFolderFileOnlyWhenThereIsOne)
{
    // qgetenv() gives an empty value for an unset variable as well as for an empty one, so this is
    // remembered separately for the restore at the end.
    const bool wasSet = qEnvironmentVariableIsSet("ODBCINI");
    const QByteArray before = qgetenv("ODBCINI");
    QTemporaryDir tmp;
    EXPECT_FALSE(useOdbcIniOf(tmp.path()));
    // A refusal must leave the variable as it was.
    EXPECT_EQ(qgetenv("ODBCINI"), before);
    // The last ASSERT of this test, while the variable is still unchanged. After it only EXPECT is
    // used, so that a failure does not skip the restore.
    ASSERT_TRUE(makeDemoFolder(tmp.path()).ok());
    EXPECT_TRUE(useOdbcIniOf(tmp.path()));
    EXPECT_EQ(qgetenv("ODBCINI"), QFile::encodeName(QDir(tmp.path()).filePath(QStringLiteral("odbc.ini"))));
    if (wasSet)
        qputenv("ODBCINI", before);
    else
        qunsetenv("ODBCINI");
}

}  // namespace
}  // namespace tav::demo
