#pragma once
// A start-up test: the demo working folder made afresh (always at the same
// path, since the ODBC manager reads the data sources of a process once),
// made the current folder, with a tav3.ini the test writes; a scripted UI
// host; and stand-ins for the forms that start-up opens by class name, which
// note how they were opened.

#include "platform/ui/scripted_ui_host.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <gtest/gtest.h>

namespace tav::test {

struct OpenedForm {
    QString name;
    QVariantList arguments;
};

// What the stand-ins do and what they saw.
struct StandIns {
    int loginUser = 1;    // the user the login yields; 0 = cancelled
    int toDoRows = 0;     // what the to-do builder leaves in rec_ker
    QList<OpenedForm> opened;
    QStringList names() const;
    const OpenedForm *find(const QString &name) const;
};
StandIns &standIns();

class LauncherFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Replaces tav3.ini with `text` (code page 1250 bytes).
    void writeIni(const QByteArray &text) const;
    // SQL straight on the demo database file.
    void sqlite(const QString &sql) const;
    // The first column of the first row of a query on the demo database.
    QString sqliteValue(const QString &sql) const;

    QString folder_;
    QString previousFolder_;
    ScriptedUiHost host_;
    ScopedUiHost scopedHost_{host_};
};

}  // namespace tav::test
