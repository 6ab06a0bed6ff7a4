/*
 * Hands out numbered SQLite databases below one temporary folder per process. The first call of
 * root() makes that folder, a subfolder per number and the odbc.ini that names them all; each
 * TestDatabase then takes the next number and derives its source name, folder and file from it.
 * sqlite() opens the file directly and connect() goes through the data source, so both reach the
 * same database.
 */
#include "test_database.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdlib>

namespace tav::db::test {

namespace {

// Limits the TestDatabase objects made in one process, not those alive at once: numbers are not
// given back, and the 201st aborts.
constexpr int kSlots = 200;

struct Root {
    QTemporaryDir dir;
    int next = 0;
    Root()
    {
        QFile ini(dir.filePath(QStringLiteral("odbc.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            std::abort();
        QByteArray text;
        for (int i = 1; i <= kSlots; ++i) {
            // SQLite creates a missing database file but not its folder.
            QDir(dir.path()).mkpath(QStringLiteral("t%1").arg(i));
            // A short busy timeout: a locked database is reported at once.
            text += QStringLiteral("[tavtest%1]\nDriver=SQLite3\nDatabase=%2/t%1/test.db\nTimeout=100\n\n")
                        .arg(i)
                        .arg(dir.path())
                        .toUtf8();
        }
        ini.write(text);
        ini.close();
    }
    QString iniPath() const { return dir.filePath(QStringLiteral("odbc.ini")); }
};

Root &root()
{
    static Root r;
    return r;
}

}  // namespace

QString testRoot()
{
    return root().dir.path();
}

TestDatabase::TestDatabase()
{
    Root &r = root();
    // Each database sets it: the environment a test changed is put back when it ends.
    qputenv("ODBCINI", r.iniPath().toLocal8Bit());
    const int slot = ++r.next;
    if (slot > kSlots)
        std::abort();
    dataSource_ = QStringLiteral("tavtest%1").arg(slot);
    folder_ = QStringLiteral("%1/t%2").arg(r.dir.path()).arg(slot);
    file_ = folder_ + QStringLiteral("/test.db");
    QFile::remove(file_);
}

void TestDatabase::sqlite(const QString &sql) const
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.toUtf8().constData(), &db), SQLITE_OK);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    // Copied before sqlite3_free() releases it; the result is asserted only after the close, so a
    // failure leaves no open handle.
    const QString message = error ? QString::fromUtf8(error) : QString();
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message.toStdString();
}

Connection TestDatabase::connect() const
{
    Connection c;
    const Status st = c.open(dataSource_);
    EXPECT_TRUE(st.ok()) << (st.ok() ? std::string() : st.error().text().toStdString());
    return c;
}

}  // namespace tav::db::test
