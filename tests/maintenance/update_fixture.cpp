/*
 * Writes update packages as .dbf files and zips, and sets up the database, folder and login the
 * update tests run against. Rows are plain value lists that have to follow the order of the field
 * list they are stored with. A package goes from memory to a staging folder, then either straight
 * into an update step or into a zip. The current folder and the public variables belong to the
 * whole process, so set-up changes them and tear-down puts them back. Where a connection is open,
 * the data scope is closed before it.
 */
#include "update_fixture.h"

#include "demo/demo_folder.h"
#include "maintenance/update_step.h"
#include "foundation/procedure_library.h"
#include "foundation/sql_connection.h"
#include "platform/core/file_paths.h"
#include "platform/files/safe_zip.h"
#include "platform/qt_app.h"
#include "platform/rows/key_expression.h"
#include "platform/state/public_variables.h"
#include "platform/table/local_table.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <sqlite3.h>

namespace tav::test {

namespace {

// Width 0 stands for the default: 1 for a Logical field, 10 for the other types. So TRIG_INS as
// Memo gets 10, while FEJLEC keeps its given 40.
Field field(const char *name, Type type, int width = 0, int decimals = 0)
{
    Field f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.width = width ? width : (type == Type::Logical ? 1 : type == Type::Memo ? 10 : 10);
    f.decimals = decimals;
    return f;
}

Value c(const QString &s)
{
    return Value::character(s);
}

}  // namespace

// Gives 7 fixed columns and 5 groups of 3, 22 in all. tltRow() fills them by position, so a change
// here needs the same change there.
FieldList tltFields()
{
    FieldList f{field("TABLA_ID", Type::Numeric, 6), field("STRUNEV", Type::Character, 8),
                field("FEJLEC", Type::Character, 40), field("TABLA_VIEW", Type::Character, 1),
                field("TORZSHELY", Type::Character, 1), field("FILE", Type::Character, 1),
                field("TRIG_INS", Type::Memo)};
    for (int i = 1; i <= 5; ++i) {
        f << field(QStringLiteral("TAG%1").arg(i).toLatin1().constData(), Type::Character, 10);
        f << field(QStringLiteral("INDEX%1").arg(i).toLatin1().constData(), Type::Character, 60);
        f << field(QStringLiteral("EGYEDI%1").arg(i).toLatin1().constData(), Type::Character, 1);
    }
    return f;
}

Row tltRow(const TltRow &r)
{
    Row row{Value::number(std::int64_t(r.id)), c(r.strunev), c(QStringLiteral("A(z) %1 tábla").arg(r.strunev)),
            c(r.tablaView), c(QStringLiteral("T")), c(QStringLiteral("P")), Value::memo(r.trigIns)};
    // Runs through all five groups whatever the number of indexes, so the row keeps 22 values: a
    // single index fills the first group and leaves 12 empty values. Indexes past the fifth are
    // not stored.
    for (int i = 0; i < 5; ++i) {
        if (i < r.indexes.size()) {
            const auto &[tag, columns, unique] = r.indexes[i];
            row << c(tag) << c(columns) << c(unique ? QStringLiteral("I") : QString());
        } else {
            row << c({}) << c({}) << c({});
        }
    }
    return row;
}

FieldList mltFields()
{
    return {field("STRUNEV", Type::Character, 8),     field("SORREND", Type::Numeric, 4),
            field("FIELD_NAME", Type::Character, 10), field("FIELD_TYPE", Type::Character, 1),
            field("FIELD_LEN", Type::Numeric, 4),     field("FIELD_DEC", Type::Numeric, 4),
            field("KEZELFUNK", Type::Character, 20),  field("ERTEKMEZO", Type::Memo),
            field("SLT_ID", Type::Numeric, 8),        field("FEJLEC", Type::Character, 40),
            field("LEKFEJ", Type::Character, 40),     field("TORZSKAPCS", Type::Character, 30),
            field("TORZSKOD", Type::Character, 30),   field("TORZSNEV", Type::Character, 30),
            field("TORZSID", Type::Character, 30),    field("TORZSHELY", Type::Character, 1),
            field("TORZSOTHER", Type::Character, 60), field("_DEFAULT", Type::Character, 60),
            field("PICTUREPAR", Type::Character, 30), field("SQLTYPE", Type::Character, 2),
            field("SQLNULL", Type::Character, 1),     field("SQLDEFAULT", Type::Character, 60)};
}

// Follows the 22 columns of mltFields(). FIELD_TYPE is "C" whatever the SQL type, so a test sets
// the type through sqltype; the eight empty values cover TORZSKAPCS to PICTUREPAR.
Row mltRow(const MltRow &r)
{
    return {c(r.strunev), Value::number(std::int64_t(r.sorrend)), c(r.fieldName), c(QStringLiteral("C")),
            Value::number(std::int64_t(r.len)), Value::number(std::int64_t(r.dec)), c(r.kezelfunk), Value::memo(r.ertekmezo),
            Value::number(std::int64_t(r.sltId)), c(QStringLiteral("Mező ") + r.fieldName), c(r.fieldName), c({}), c({}),
            c({}), c({}), c({}), c({}), c({}), c({}), c(r.sqltype), c(r.sqlnull), c(r.sqldefault)};
}

FieldList sqltypesFields()
{
    return {field("KOD", Type::Character, 2), field("SNAME", Type::Character, 20), field("HOSSZ", Type::Numeric, 5),
            field("H_KELL", Type::Logical), field("SKOD", Type::Character, 1)};
}

QList<Row> sqltypesRows()
{
    auto row = [](const char *code, const char *name, int length, bool withLength, const char *skod) {
        return Row{c(QString::fromLatin1(code)), c(QString::fromLatin1(name)), Value::number(std::int64_t(length)),
                   Value::logical(withLength), c(QString::fromLatin1(skod))};
    };
    return {row("01", "varchar", 254, true, "1"), row("02", "int", 0, false, ""), row("03", "decimal", 38, true, "5"),
            row("04", "datetime", 0, false, ""), row("05", "bit", 0, false, ""), row("06", "text", 0, false, "")};
}

void UpdateTest::SetUp()
{
    qtApp();
    loadProcedureLibrary();
    ASSERT_TRUE(work_.isValid());
    ASSERT_TRUE(packages_.isValid());
    database_.sqlite(demo::demoSchemaSql());
    database_.sqlite(demo::demoDataSql());
    previousFolder_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work_.path()));
    PublicVariables &pv = publicVariables();
    // Assigning a fresh object drops whatever an earlier test in the same process left. The values
    // set next are in place before ConnectedUpdateTest::SetUp() connects.
    pv = PublicVariables();
    pv.connection_name = database_.dataSource();
    pv.servertrusted = QStringLiteral("YES");
    pv.useridm = 1;
    pv.cegevm = 1;
}

// The members are destroyed after this runs, so the connection is closed and the working folder
// left before the temporary folders are removed; some platforms refuse to delete the current
// folder.
void UpdateTest::TearDown()
{
    sql_disconnect();
    publicVariables() = PublicVariables();
    QDir::setCurrent(previousFolder_);
}

// Keys carry no ".dbf", which writePackageFiles() adds. Empty lists still give the tables, with no
// rows; sqltypes alone gets an index tag, on KOD.
Package UpdateTest::package(const QList<Row> &tlt, const QList<Row> &mlt)
{
    Package p;
    p.tables.insert(QStringLiteral("dbf/tlt"), {tltFields(), tlt, {}});
    p.tables.insert(QStringLiteral("dbf/mlt"), {mltFields(), mlt, {}});
    p.tables.insert(QStringLiteral("dbf/sqltypes"), {sqltypesFields(), sqltypesRows(), QStringLiteral("KOD")});
    return p;
}

// Uses one fixed folder per test and empties it first, so a second call replaces what an earlier
// one returned. Failures are EXPECTs because gtest's ASSERT needs a function returning void; a
// table that can't be created ends the call with an empty path.
QString UpdateTest::writePackageFiles(const Package &package, QList<ZipInput> *inputs)
{
    const QString staging = QDir(packages_.path()).filePath(QStringLiteral("csomag"));
    QDir(staging).removeRecursively();
    for (auto t = package.tables.cbegin(); t != package.tables.cend(); ++t) {
        const QString path = QDir(staging).filePath(t.key() + QStringLiteral(".dbf"));
        QDir().mkpath(QFileInfo(path).path());
        {
            TableOpenResult made = LocalTable::create(path, t->fields);
            EXPECT_TRUE(made.ok()) << made.error.message.toStdString();
            if (!made.ok())
                return {};
            for (const Row &row : t->rows)
                EXPECT_GT(made.store->append(row), 0) << made.store->lastError().toStdString();
            if (!t->tagField.isEmpty()) {
                EXPECT_TRUE(made.store->addTag(
                    IndexTagDefinition::on(t->tagField, makeKeyFunction(t->tagField, t->fields).value())));
                EXPECT_TRUE(LocalTable::of(*made.store)->saveTags(*made.store).ok());
            }
        }
    }
    for (auto f = package.files.cbegin(); f != package.files.cend(); ++f) {
        const QString path = QDir(staging).filePath(f.key());
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(f.value());
        // Closed before the time is set, since a later flush would give the file a new
        // modification time.
        file.close();
        if (package.times.contains(f.key())) {
            EXPECT_TRUE(setFileModified(path, package.times.value(f.key())).ok());
        }
    }
    if (inputs) {
        QDirIterator it(staging, QDir::Files, QDirIterator::Subdirectories);
        // Entry names are relative to the staging folder, such as "dbf/tlt.dbf". The iterator
        // promises no order, so a test can't count on the order of entries.
        while (it.hasNext()) {
            const QString path = it.next();
            inputs->append(zipInputFromFile(path, QDir(staging).relativeFilePath(path)).value());
        }
    }
    return staging;
}

QString UpdateTest::writePackage(const Package &package, const QString &name)
{
    QList<ZipInput> inputs;
    writePackageFiles(package, &inputs);
    IoResult<QByteArray> bytes = createZip(inputs);
    EXPECT_TRUE(bytes.ok()) << bytes.error().toStdString();
    if (!bytes)
        return {};
    // The zip writer refuses names that climb out; they are put in afterwards.
    for (auto r = package.renamedEntries.cbegin(); r != package.renamedEntries.cend(); ++r) {
        // The replacement works on the raw archive bytes. A zip holds a name in both the local
        // header and the central directory, and equal length keeps the stored name lengths and
        // offsets right. Key bytes found elsewhere in the archive are replaced too.
        EXPECT_EQ(r.key().size(), r.value().size());
        bytes.value().replace(r.key().toUtf8(), r.value().toUtf8());
    }
    const QString zip = QDir(packages_.path()).filePath(name);
    QFile file(zip);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.value());
    return zip;
}

// Reads the file through a connection of its own, past the ODBC one, so it sees committed data. A
// NULL, a failing statement and a missing row all give "".
QString UpdateTest::value(const QString &sql) const
{
    sqlite3 *db = nullptr;
    sqlite3_open(database_.file().toUtf8().constData(), &db);
    sqlite3_stmt *statement = nullptr;
    QString result;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
        result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}

QStringList UpdateTest::workFiles() const
{
    QStringList files;
    QDirIterator it(QDir(work_.path()).filePath(QStringLiteral("frissit")), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

void ConnectedUpdateTest::SetUp()
{
    UpdateTest::SetUp();
    ASSERT_TRUE(sql_connect());
}

void ConnectedUpdateTest::TearDown()
{
    scope_.closeAll();
    UpdateTest::TearDown();
}

// Needs an open connection, as currentConnection() is dereferenced. The host is cleared first, so
// messages read afterwards come from this step alone. The scope is closed at the end, before
// another call empties and rebuilds the same folder.
void ConnectedUpdateTest::runStep(const Package &package, void (*step)(const UpdateStep &))
{
    const QString folder = writePackageFiles(package);
    host_.clear();
    step(UpdateStep(*currentConnection(), scope_, folder));
    scope_.closeAll();
}

}  // namespace tav::test
