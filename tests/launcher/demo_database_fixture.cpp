/*
 * Builds the demo database once and gives each test a copy of it, with a temporary working folder
 * that becomes the current one. SetUp has to come before the helpers, because they work on that
 * copy and that folder; logIn then fills the public variables and opens the ODBC connection the
 * tested code uses. The sqlite helpers open the database file directly, past that connection, so a
 * test can read or change rows while the program is connected or not. TearDown undoes the
 * process-wide state: connection, public variables, current folder and environment.
 */
#include "demo_database_fixture.h"

#include "demo/demo_folder.h"
#include "foundation/sql_connection.h"
#include "platform/state/public_variables.h"
#include "platform/qt_app.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

namespace tav::test {

namespace {

const char *const kDesktopVariables[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"};

// The demo database, made once per test program: zipping the demo module
// program into it takes seconds (the program is large in a sanitizer build).
// Each test works on a copy of its own.
const db::test::TestDatabase &demoDatabase()
{
    static const db::test::TestDatabase made = [] {
        db::test::TestDatabase database;
        database.sqlite(demo::demoSchemaSql());
        database.sqlite(demo::demoDataSql());
        const IoStatus module = demo::addDemoModule(database.file(), QStringLiteral(TAV_DEMO_MODULE));
        // An ASSERT cannot stand here: it returns without a value, and this lambda has to return
        // the database.
        EXPECT_TRUE(module.ok()) << module.error().toStdString();
        return database;
    }();
    return made;
}

}  // namespace

void DemoDatabaseTest::SetUp()
{
    qtApp();
    ASSERT_TRUE(work_.isValid());
    ASSERT_TRUE(desktop_.isValid());
    // Each variable names a path under desktop_ that nothing here creates, so desktop lookups find
    // no entries from the machine that runs the test.
    for (const char *variable : kDesktopVariables)
        qputenv(variable, QFile::encodeName(desktop_.filePath(QString::fromLatin1(variable))));
    // QFile::copy does not overwrite, so a file already at the target path has to go first.
    QFile::remove(database_.file());
    ASSERT_TRUE(QFile::copy(demoDatabase().file(), database_.file()));
    previousFolder_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work_.path()));
    writeWorkFile(QStringLiteral("tav3.ini"), "[Defaults]\r\nSiteSecret=tavirka-alap-pecset\r\n");
    publicVariables() = PublicVariables();
}

void DemoDatabaseTest::TearDown()
{
    sql_disconnect();
    publicVariables() = PublicVariables();
    // The folder is left before the members are destroyed, because work_ removes it in its
    // destructor.
    QDir::setCurrent(previousFolder_);
    for (const char *variable : kDesktopVariables)
        qunsetenv(variable);
}

QString DemoDatabaseTest::workPath(const QString &name) const
{
    return QDir(work_.path()).filePath(name);
}

void DemoDatabaseTest::writeWorkFile(const QString &name, const QByteArray &bytes) const
{
    QFile file(workPath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
    file.write(bytes);
}

QString DemoDatabaseTest::sqliteValue(const QString &sql) const
{
    sqlite3 *db = nullptr;
    sqlite3_open(database_.file().toUtf8().constData(), &db);
    sqlite3_stmt *statement = nullptr;
    QString value;
    // A failed prepare, an empty result and an SQL NULL all leave the value a null QString.
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
        value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

void DemoDatabaseTest::storeProgramBytes(int prgid, const QString &column, const QByteArray &bytes) const
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(database_.file().toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt *statement = nullptr;
    // A column name cannot be a bound parameter, so it is put into the text; the bytes are bound,
    // which carries zero bytes through unchanged.
    const QByteArray sql = QStringLiteral("update programs set %1 = ?1 where prgid = ?2").arg(column).toUtf8();
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr), SQLITE_OK);
    sqlite3_bind_blob(statement, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(statement, 2, prgid);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

void DemoDatabaseTest::logIn(int userid, const QString &name, const QString &password) const
{
    PublicVariables &pv = publicVariables();
    pv.connection_name = database_.dataSource();
    pv.servertrusted = QStringLiteral("YES");
    pv.useridm = userid;
    pv.fkodnev = name;
    pv.user_password = password;
    const db::Status opened = openServerConnection(pv.connection_name);
    ASSERT_TRUE(opened.ok()) << opened.error().text().toStdString();
}

}  // namespace tav::test
