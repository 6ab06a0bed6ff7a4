#include "launcher/run_start.h"

#include "launcher/qt_translations.h"

#include "db/markers.h"
#include "foundation/a_form.h"
#include "foundation/call_sql.h"
#include "foundation/class_registry.h"
#include "foundation/form_windows.h"
#include "foundation/main_window.h"
#include "foundation/procedure_library.h"
#include "foundation/server_procedures.h"
#include "foundation/setup.h"
#include "foundation/sql_connection.h"
#include "foundation/utility.h"
#include "platform/rows/data_scope.h"
#include "platform/core/file_paths.h"
#include "platform/files/mem_file.h"
#include "platform/state/public_variables.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QScreen>
#include <QSysInfo>

namespace tav {

namespace {

const QString kIniName = QStringLiteral("tav3.ini");
constexpr int kMinimumWidth = 800;
// Booking-year setting of the user.
constexpr qint64 kBookingYearSetting = 9;

bool workingFileExists(const QString &name)
{
    return QFileInfo(workingPath(name)).isFile();
}

// The computer's network name without its domain.
QString workstationName()
{
    return QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0);
}

// A value as the text the start-up compares: a text trimmed, a number as written.
QString trimmedText(const Value &v)
{
    return (v.isText() ? v.text() : v.isNull() ? QString() : v.toDisplayString()).trimmed();
}

}  // namespace

run_start::run_start() = default;

run_start::~run_start()
{
    sql_disconnect();
}

QString run_start::lockFileName()
{
    return QStringLiteral("tav3.lck");
}

bool run_start::end(int code)
{
    exitCode_ = code;
    sql_disconnect();
    return false;
}

bool run_start::start()
{
    qtTexts_ = loadQtTranslations();
    // The working folder and the first values of the global state.
    const bool haveIni = settleWorkingFolder();
    PublicVariables &pv = publicVariables();
    pv.tpath = QStringLiteral("Common\\");
    Environment::global()->deleted = true;
    pv._debug = false;
    pv.helpfile.clear();
    pv.prgid = 0;
    pv.rec_ker = Value::number(0);
    pv.useridm = 0;
    loadProcedureLibrary();

    window_ = std::make_unique<MainWindow>();
    if (!haveIni) {
        messagebox2(QStringLiteral("Nincs meg az inicializáló file!"), msgbox::IconStop);
        return end(1);
    }
    if (!takeGuard())
        return end(1);

    readStartupFile();
    pv.handle = -1;
    pv.verz = QCoreApplication::applicationVersion();
    if (pv.verz.isEmpty())
        pv.verz = QStringLiteral("3.00");
    loadColours();
    prepareMainWindow();

    // The system menu puts itself on the main window's menu bar and stays
    // with the window.
    createNamed(QStringLiteral("menu_start"), {});
    if (!switchSaysNo(pv.spkep))
        openForm(QStringLiteral("splash"), {QStringLiteral("Images\\keszvan.avi")}, true);
    // The black picture was for the splash only.
    if (!window_->setBackgroundPicture(workingPath(pv.bmpkep)))
        window_->setPlainBackground();
    const IoResult<int> removed = removeMatching(QDir::currentPath(), QStringLiteral("*.tmp"));
    if (!removed)
        qWarning().noquote() << removed.error();
    window_->showMaximized();
    // The maximised window is as wide as the screen gives it; the window
    // system may apply that only later.
    const QScreen *screen = window_->screen();
    if ((screen ? screen->availableGeometry().width() : window_->width()) < kMinimumWidth)
        messagebox2(QStringLiteral("Állítsa legalább 600*800 felbontásra a képernyőt!"), msgbox::IconInformation);

    if (!login())
        return end(0);
    registerWorkstation();
    settleBookingYear();
    buildToDoList();
    openMainMenu();
    return true;
}

int run_start::exec()
{
    exitCode_ = QApplication::exec();
    sql_disconnect();
    return exitCode_;
}

bool run_start::settleWorkingFolder()
{
    if (!workingFileExists(kIniName)) {
        // Started from elsewhere: the program's own folder may be the working folder.
        const QString programFolder = QCoreApplication::applicationDirPath();
        if (QFileInfo(resolvePath(programFolder, kIniName)).isFile())
            QDir::setCurrent(programFolder);
    }
    // The embedded database's data source lives beside the start-up file.
    // The ODBC manager reads it once, before the first connection.
    if (workingFileExists(QStringLiteral("odbc.ini")))
        qputenv("ODBCINI", QFile::encodeName(workingPath(QStringLiteral("odbc.ini"))));
    return workingFileExists(kIniName);
}

bool run_start::takeGuard()
{
    // One lock, taken here and held for the whole run: two quick starts
    // cannot both pass.
    switch (guard_.take(workingPath(lockFileName()))) {
    case FolderGuard::Outcome::Taken:
        return true;
    case FolderGuard::Outcome::Held:
        // No window is up yet: the message stands alone.
        messagebox2(QStringLiteral("Egyszer már belépett ebbe a rendszerbe!"), msgbox::IconStop);
        return false;
    case FolderGuard::Outcome::Failed:
        break;
    }
    messagebox2(guard_.error(), msgbox::IconStop);
    return false;
}

void run_start::readStartupFile()
{
    const QString ini = workingPath(kIniName);
    PublicVariables &pv = publicVariables();
    pv.bmpkep = txt_sor_be(QStringLiteral("BackGround"), ini);
    pv.spkep = txt_sor_be(QStringLiteral("Splash"), ini);
    pv.fkodnev = txt_sor_be(QStringLiteral("UserId"), ini);
    pv.passwordm = txt_sor_be(QStringLiteral("Password"), ini);
    pv.serverm = txt_sor_be(QStringLiteral("Server"), ini);
    pv.serverconuser = txt_sor_be(QStringLiteral("ServerConUser"), ini);
    pv.serverconpass = txt_sor_be(QStringLiteral("ServerConPass"), ini);
    pv.servertrusted = txt_sor_be(QStringLiteral("ServerTrusted"), ini);
}

void run_start::loadColours()
{
    const QString path = workingPath(QStringLiteral("szinek.mem"));
    if (!QFileInfo(path).isFile())
        return;  // the forms keep their default colours
    const QStringList names = {
        QStringLiteral("color_read_b"), QStringLiteral("color_read_f"), QStringLiteral("color_write_b"),
        QStringLiteral("color_write_f"), QStringLiteral("color_aktiv_b"), QStringLiteral("color_aktiv_f"),
        QStringLiteral("color_fontname"), QStringLiteral("color_fontsize"),
    };
    const IoResult<MemVariables> read = readMemFile(path, names);
    if (!read) {
        qWarning().noquote() << read.error();
        return;
    }
    for (const MemVariable &v : read.value()) {
        if (!publicVariables().set(v.name, v.value))
            qWarning().noquote() << "szinek.mem:" << v.name;
    }
}

void run_start::prepareMainWindow()
{
    window_->setFont(QFont(QStringLiteral("Arial"), 10));
    window_->setWindowTitle(QStringLiteral("Tavirka SQL ügyviteli program ") + publicVariables().verz);
    window_->setBackgroundPicture(workingPath(QStringLiteral("black.bmp")));
    const QString icon = workingPath(QStringLiteral("tav3.ico"));
    if (QFileInfo(icon).isFile())
        window_->setWindowIcon(QIcon(icon));
}

a_form *run_start::createNamed(const QString &className, const QVariantList &arguments)
{
    // nullptr also when its Load refused; it has told the user why.
    return formClassAvailable(className) ? createForm(className, arguments, window_.get()) : nullptr;
}

bool run_start::openForm(const QString &className, const QVariantList &arguments, bool modal)
{
    if (modal)
        return formClassAvailable(className) && runModalForm(className, arguments).has_value();
    a_form *form = createNamed(className, arguments);
    if (form)
        showForm(form);
    return form != nullptr;
}

bool run_start::login()
{
    const PublicVariables &pv = publicVariables();
    QVariantList arguments = {QStringLiteral("az Ügyviteli rendszerbe"), pv.fkodnev, pv.passwordm, pv.serverm};
    if (switchSaysNo(pv.servertrusted))
        arguments << false << pv.servertrusted << pv.serverconuser << pv.serverconpass;
    if (!openForm(QStringLiteral("login"), arguments, true))
        return false;
    return publicVariables().useridm != 0;
}

void run_start::registerWorkstation()
{
    DataScope &scope = *DataScope::global();
    const QString stations = QStringLiteral("stations");
    if (!call_sql(QStringLiteral("select * from stations"), stations))
        return;  // the gateway has told the user; the workstation stays unregistered this time
    const QString name = workstationName();
    const auto set = scope.set(stations);
    bool known = false;
    const int column = set ? set->fieldIndex(QStringLiteral("stationnev")) : -1;
    for (bool on = set && column >= 0 && set->goTop(); on && !known; on = set->skip())
        known = trimmedText(set->value(column)) == name.trimmed();
    scope.close(stations);
    if (!known) {
        const db::MapResolver variables{{QStringLiteral("nev"), Value::character(name)}};
        call_sql(SqlCaller{&scope, &variables}, QStringLiteral("insert into stations (stationnev) values (?nev)"));
    }
}

void run_start::settleBookingYear()
{
    DataScope &scope = *DataScope::global();
    PublicVariables &pv = publicVariables();
    pv.cegevm = 0;
    pv.cegevmc.clear();
    const QString evek = QStringLiteral("evek");
    if (!call_sql(QStringLiteral(" select * from evek "), evek))
        return;  // told by the gateway; no year is chosen this time
    const auto years = scope.set(evek);
    if (!years || years->recCount() == 0 || !years->goTop()) {
        scope.close(evek);
        messagebox2(QStringLiteral("Nincs egy év sem megnyitva!"), msgbox::IconExclamation);
        openForm(evek, {}, false);
        return;
    }
    QString yearText;
    const QString usetup = QStringLiteral("usetup");
    if (sp_USETUP_select(SqlCaller{&scope, nullptr}, pv.useridm)) {
        const Value setting = Setup(usetup, kBookingYearSetting, scope);
        yearText = trimmedText(setting);
        const int evColumn = years->fieldIndex(QStringLiteral("ev"));
        const int idColumn = years->fieldIndex(QStringLiteral("evekid"));
        for (bool on = !yearText.isEmpty() && evColumn >= 0 && years->goTop(); on; on = years->skip()) {
            if (trimmedText(years->value(evColumn)) == yearText) {
                pv.cegevm = int(years->value(idColumn).toInt());
                break;
            }
        }
    }
    pv.cegevmc = yearText;
    scope.close(evek);
    scope.close(usetup);
    // No year of the user's: the booking-years form is where one is chosen.
    if (pv.cegevm == 0)
        openForm(evek, {}, false);
}

void run_start::buildToDoList()
{
    PublicVariables &pv = publicVariables();
    pv.rec_ker = Value::number(0);
    // The builder does its work when it is created and leaves the row count in rec_ker.
    a_form *builder = createNamed(QStringLiteral("teendo"), {pv.useridm});
    if (!builder)
        return;
    delete builder;
    if (pv.rec_ker.toDecimal() > Decimal())
        openForm(QStringLiteral("treeview"), {1}, false);
}

void run_start::openMainMenu()
{
    // The main menu closes the connection once it is built; without it the
    // connection must not stay open either.
    if (!openForm(QStringLiteral("fomenu"), {}, false))
        sql_disconnect();
}

}  // namespace tav
