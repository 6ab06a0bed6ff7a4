#pragma once
// A system-update test: the demo database in a database of the test's own,
// reached through the real SQLite ODBC driver; a working folder of its own,
// made current; the demo administrator logged in; a scripted UI host; and
// update packages written by the test: description tables as real .dbf
// files, zipped under a name the update accepts.

#include "db/test_database.h"
#include "foundation/call_sql.h"
#include "platform/files/safe_zip.h"
#include "platform/rows/data_scope.h"
#include "platform/rows/row_store.h"
#include "platform/ui/scripted_ui_host.h"
#include "platform/value/field.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tav {
class UpdateStep;
}

namespace tav::test {

// One table of a package: its fields, rows and the field of its index tag.
struct PackageTable {
    FieldList fields;
    QList<Row> rows;
    QString tagField;
};

// A package being put together; tables by their path below the package
// ("dbf/tlt"), other files by path with their text.
struct Package {
    QHash<QString, PackageTable> tables;
    QHash<QString, QByteArray> files;
    // Modification times of files.
    QHash<QString, QDateTime> times;
    // Entry names replaced in the written archive (same length each).
    QHash<QString, QString> renamedEntries;
};

// The columns of the package's description tables.
FieldList tltFields();
FieldList mltFields();
FieldList sqltypesFields();

// A dbf\tlt row of a real table ('T') with its indexes (tag, columns, unique).
struct TltRow {
    int id;
    QString strunev;
    QString trigIns;
    QList<std::tuple<QString, QString, bool>> indexes;
    QString tablaView = QStringLiteral("T");
};
Row tltRow(const TltRow &r);
// A dbf\mlt row.
struct MltRow {
    QString strunev;
    int sorrend;
    QString fieldName;
    QString sqltype;
    int len = 0;
    int dec = 0;
    QString kezelfunk;
    QString ertekmezo;
    QString sqlnull;
    QString sqldefault;
    int sltId = 0;
};
Row mltRow(const MltRow &r);
// The type codes the tests use: 01 varchar, 02 int, 03 decimal, 04 datetime,
// 05 bit, 06 text.
QList<Row> sqltypesRows();

class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes `package` into a folder (as the update unpacks it) and gives its
    // path; with `inputs` also its files as zip entries.
    QString writePackageFiles(const Package &package, QList<ZipInput> *inputs = nullptr);
    // Writes `package` as a zip named `name` in a folder of its own; gives its path.
    QString writePackage(const Package &package, const QString &name = QStringLiteral("teszt_tasql_friss.zip"));
    // A package with the given tlt and mlt rows and the test type codes.
    static Package package(const QList<Row> &tlt, const QList<Row> &mlt);

    // The first column of the first row of `sql`; "" when none.
    QString value(const QString &sql) const;
    // Every file below the working folder's frissit/.
    QStringList workFiles() const;

    db::test::TestDatabase database_;
    QTemporaryDir work_;
    QTemporaryDir packages_;
    QString previousFolder_;
    ScriptedUiHost host_;
    ScopedUiHost scopedHost_{host_};
};

// An update test whose program is connected to the test's database, with a
// data scope of its own that is closed when the test ends.
class ConnectedUpdateTest : public UpdateTest {
protected:
    void SetUp() override;
    void TearDown() override;

    SqlCaller caller() { return SqlCaller{&scope_, nullptr}; }
    // `step` on `package`, written as the update unpacks it.
    void runStep(const Package &package, void (*step)(const UpdateStep &));

    DataScope scope_;
};

}  // namespace tav::test

QT_BEGIN_NAMESPACE
// Readable QString values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE
