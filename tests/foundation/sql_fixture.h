#pragma once
// A test of the SQL gateway: its own working folder (the current folder, where
// the trace files go), its own SQLite database reached through the real ODBC
// driver as the current connection, a scripted UI host and a data scope.

#include "db/test_database.h"
#include "foundation/sql_connection.h"
#include "platform/rows/data_scope.h"
#include "platform/state/public_variables.h"
#include "platform/ui/scripted_ui_host.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tav::test {

class SqlFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousFolder_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(work_.path()));
        const db::Status opened = openServerConnection(database_.dataSource());
        ASSERT_TRUE(opened.ok()) << opened.error().text().toStdString();
    }
    void TearDown() override
    {
        sql_disconnect();
        publicVariables()._debug = false;
        QDir::setCurrent(previousFolder_);
    }

    // The text of a file of the working folder; "" when it is missing.
    QString workFile(const QString &name) const
    {
        QFile f(work_.filePath(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    bool workFileExists(const QString &name) const { return QFile::exists(work_.filePath(name)); }

    db::test::TestDatabase database_;
    QTemporaryDir work_;
    QString previousFolder_;
    ScriptedUiHost host_;
    ScopedUiHost scopedHost_{host_};
    DataScope scope_;
};

}  // namespace tav::test
