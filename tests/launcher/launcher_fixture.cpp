#include "launcher_fixture.h"

#include "demo/demo_folder.h"
#include "foundation/a_form.h"
#include "foundation/class_registry.h"
#include "foundation/sql_connection.h"
#include "platform/state/public_variables.h"
#include "platform/qt_app.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <sqlite3.h>

namespace tav::test {

namespace {

// A stand-in for a form not built yet: notes its name and arguments, does
// what start-up relies on, and a modal one closes itself once shown.
class StandInForm : public a_form {
public:
    StandInForm(const QString &name, const FormArguments &arguments, QWidget *parent)
        : a_form(parent), name_(name.toLower())
    {
        // Noted before anything else, so even a login that fails appears in the record. The name
        // is in lower case, which is what find() has to be given.
        standIns().opened.append({name_, arguments});
        if (name_ == u"login") {
            PublicVariables &pv = publicVariables();
            // A loginUser of 0 plays a login that did not succeed: no connection is opened and
            // useridm keeps its value. The user is also not set when the connection fails.
            if (standIns().loginUser != 0 && openServerConnection(QLatin1String(demo::kDemoDataSource)).ok())
                pv.useridm = standIns().loginUser;
        } else if (name_ == u"teendo") {
            publicVariables().rec_ker = Value::number(standIns().toDoRows);
        }
        if (name_ == u"login" || name_ == u"splash")
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }

private:
    QString name_;
};

// For one test: the program-state guard forgets them when it ends.
void registerStandIns()
{
    for (const char *name : {"menu_start", "splash", "login", "evek", "teendo", "treeview", "fomenu"}) {
        const QString className = QString::fromLatin1(name);
        // The name is captured by value because the registered function is called long after this
        // loop has ended.
        ClassRegistry::instance().add(className, [className](const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope>) -> a_form * {
            return new StandInForm(className, arguments, parent);
        });
    }
}

QString demoFolder()
{
    // One temporary root serves the whole test program, so each test gets the same path and SetUp
    // has to empty it.
    static QTemporaryDir root;
    return root.filePath(QStringLiteral("demo"));
}

}  // namespace

StandIns &standIns()
{
    static StandIns s;
    return s;
}

QStringList StandIns::names() const
{
    QStringList out;
    for (const OpenedForm &f : opened)
        out << f.name;
    return out;
}

// Returns the first form opened under that name, or null. The pointer leads into the opened list,
// so it is good only until that list changes.
const OpenedForm *StandIns::find(const QString &name) const
{
    for (const OpenedForm &f : opened)
        if (f.name == name)
            return &f;
    return nullptr;
}

void LauncherFixture::SetUp()
{
    qtApp();
    registerStandIns();
    standIns() = StandIns();
    folder_ = demoFolder();
    QDir(folder_).removeRecursively();
    const IoStatus made = demo::makeDemoFolder(folder_);
    ASSERT_TRUE(made.ok()) << made.error().toStdString();
    previousFolder_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder_));
    publicVariables() = PublicVariables();
}

void LauncherFixture::TearDown()
{
    // The connection goes first, since the next SetUp deletes the folder that holds the database.
    sql_disconnect();
    QDir::setCurrent(previousFolder_);
}

void LauncherFixture::writeIni(const QByteArray &text) const
{
    QFile ini(QDir(folder_).filePath(QStringLiteral("tav3.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(text);
}

void LauncherFixture::sqlite(const QString &sql) const
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QDir(folder_).filePath(QLatin1String(demo::kDemoDatabaseFile)).toUtf8().constData(), &db), SQLITE_OK);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    // The text is copied before SQLite's buffer is freed, and the result is asserted only after
    // the close, because a failing ASSERT returns at once and would leave the database open.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

QString LauncherFixture::sqliteValue(const QString &sql) const
{
    sqlite3 *db = nullptr;
    sqlite3_open(QDir(folder_).filePath(QLatin1String(demo::kDemoDatabaseFile)).toUtf8().constData(), &db);
    sqlite3_stmt *statement = nullptr;
    QString value;
    // A failed prepare or a result without rows leaves the value a null QString.
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

}  // namespace tav::test
