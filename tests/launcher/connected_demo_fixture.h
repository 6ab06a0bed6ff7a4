#pragma once
// A launcher form test on the demo database: the demo working folder of
// LauncherFixture, its data source made known to the ODBC manager, the start-up
// values a connection for an action reads, the clock frozen at the moment the
// test began, and a connection open as after the login.

#include "demo/demo_folder.h"
#include "foundation/sql_connection.h"
#include "launcher_fixture.h"
#include "platform/state/clock.h"
#include "platform/state/public_variables.h"

#include <QDir>
#include <QFile>
#include <memory>

namespace tav::test {

class ConnectedDemo : public LauncherFixture {
protected:
    void SetUp() override
    {
        LauncherFixture::SetUp();
        qputenv("ODBCINI", QFile::encodeName(QDir(folder_).filePath(QStringLiteral("odbc.ini"))));
        PublicVariables &pv = publicVariables();
        pv.connection_name = QLatin1String(demo::kDemoDataSource);
        pv.servertrusted = QStringLiteral("YES");
        pv.useridm = 1;
        clock_ = std::make_unique<TestClock>(QDateTime::currentDateTime());
        ASSERT_TRUE(sql_connect()) << host_.messages().join(QLatin1Char('|')).toStdString();
    }
    void TearDown() override
    {
        clock_.reset();
        LauncherFixture::TearDown();
    }
    QString workFile(const QString &name) const { return QDir(folder_).filePath(name); }
    // A date `days` from today as the database stores it.
    static QString day(int days) { return Clock::today().addDays(days).toString(Qt::ISODate); }

    std::unique_ptr<TestClock> clock_;
};

}  // namespace tav::test
