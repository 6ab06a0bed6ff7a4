#pragma once
// A login or main-menu test: the demo database (schema, rows and the demo
// module program) in a database of the test's own, reached through the real
// SQLite ODBC driver; a working folder of its own, made current, whose
// tav3.ini holds the demo's site secret; the public variables afresh; and a
// scripted UI host.

#include "db/test_database.h"
#include "platform/ui/scripted_ui_host.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tav::test {

// The demo users and their passwords.
inline const QString kAdmin = QStringLiteral("Gazda Béla");
inline const QString kAdminPassword = QStringLiteral("gazda");
inline const QString kClerk = QStringLiteral("Minta Márta");
inline const QString kClerkPassword = QStringLiteral("minta");

class DemoDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A file of the working folder.
    QString workPath(const QString &name) const;
    // Writes `bytes` as the file `name` of the working folder.
    void writeWorkFile(const QString &name, const QByteArray &bytes) const;
    // The first column of the first row of `sql` on the test's database.
    QString sqliteValue(const QString &sql) const;
    // Stores `bytes` as the column `column` of the `programs` row `prgid`.
    void storeProgramBytes(int prgid, const QString &column, const QByteArray &bytes) const;
    // The public variables of a user logged in to the launcher.
    void logIn(int userid, const QString &name, const QString &password) const;

    db::test::TestDatabase database_;
    QTemporaryDir work_;
    // A desktop of its own, where no program opens the release notes.
    QTemporaryDir desktop_;
    QString previousFolder_;
    ScriptedUiHost host_;
    ScopedUiHost scopedHost_{host_};
};

}  // namespace tav::test
