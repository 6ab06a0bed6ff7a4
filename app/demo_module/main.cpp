// The demo database's module program (demo.exe in the module folder): logs
// the user named on its command line in to program 7 the way the login
// form's auto-confirm does, takes the latest booking year, and opens its main
// window, whose menu opens the data-entry forms "Partnerek", "Pénztár" and
// "Könyvelési évek", and the FTP transfer test.
// The window shows the command line the launcher started it with.
// With TAV_MODULE_ARGS_FILE set it writes the arguments it received to that
// file instead, one a line, and ends.

#include "demo_forms.h"

#include "db/odbc_ini.h"
#include "foundation/call_sql.h"
#include "foundation/form_windows.h"
#include "foundation/procedure_library.h"
#include "foundation/utility.h"
#include "launcher/launcher_forms.h"
#include "maintenance/maintenance_forms.h"
#include "platform/rows/data_scope.h"
#include "platform/state/public_variables.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

namespace {

constexpr int kDemoProgram = 7;

// The six fields: data source, user, password, trusted switch, SQL login
// name and password; blanks of the user and the password come as '['.
QStringList fields(const QStringList &arguments)
{
    return arguments.size() > 1 ? arguments.at(1).split(QLatin1Char(',')) : QStringList();
}

int writeArguments(const QString &path, const QStringList &arguments)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    for (const QString &argument : arguments.mid(1))
        out.write(argument.toUtf8() + '\n');
    return out.flush() ? 0 : 1;
}

QString unblank(const QString &field)
{
    return QString(field).replace(QLatin1Char('['), QLatin1Char(' ')).trimmed();
}

// The login form, confirmed at once with the command line's user.
bool logIn(const QStringList &given)
{
    const QString trusted = given.value(3);
    const QVariantList arguments = {QStringLiteral("a bemutató modulba"), unblank(given.value(1)), unblank(given.value(2)),
                                    given.value(0),  true, trusted, given.value(4), given.value(5)};
    return tav::runModalForm(QStringLiteral("login"), arguments).has_value() && tav::publicVariables().useridm != 0;
}

// The latest booking year becomes the module's year.
void takeBookingYear()
{
    tav::DataScope &scope = *tav::DataScope::global();
    const QString evek = QStringLiteral("evek");
    if (!tav::call_sql(QStringLiteral("select * from evek order by ev desc"), evek))
        return;
    const auto years = scope.set(evek);
    if (years && years->goTop()) {
        tav::publicVariables().cegevmc = years->value(QStringLiteral("ev"))->text().trimmed();
        tav::publicVariables().cegevm = int(years->value(QStringLiteral("evekid"))->toInt());
    } else {
        tav::messagebox2(QStringLiteral("Nincs egy év sem megnyitva!"));
    }
    scope.close(evek);
}

}  // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const QString argsFile = qEnvironmentVariable("TAV_MODULE_ARGS_FILE");
    if (!argsFile.isEmpty())
        return writeArguments(argsFile, arguments);

    QStringList shown = fields(arguments);
    // The secrets stay off the screen.
    for (const int secret : {2, 5})
        if (secret < shown.size() && !shown.at(secret).isEmpty())
            shown[secret] = QStringLiteral("***");

    // Started by the launcher in its working folder, whose data sources it uses.
    tav::db::useOdbcIniOf(QDir::currentPath());
    tav::loadProcedureLibrary();
    tav::registerLauncherForms();
    tav::demo_module::registerDemoForms();
    tav::registerMaintenanceForms();
    tav::publicVariables().prgid = kDemoProgram;
    if (!logIn(fields(arguments)))
        return 1;
    takeBookingYear();

    tav::demo_module::DemoWindow window(shown.join(QLatin1Char(',')));
    window.show();
    return app.exec();
}
