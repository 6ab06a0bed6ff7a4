/*
 * Brings a module program up to date from the database and starts it. runModule() leads the way:
 * modulePaths() checks the name and fixes the places, storedIsNewer() compares times, download()
 * fetches the archive and passes it to unpackModule(), and startWithCommandLine() launches the
 * result. The connection is open only for the database part and is closed before the start.
 * offerLauncherUpdate() uses the same start for the launcher's own downloader.
 */
#include "launcher/module_launcher.h"

#include "db/markers.h"
#include "db/statement.h"
#include "foundation/local_cache.h"
#include "foundation/sql_connection.h"
#include "foundation/utility.h"
#include "platform/core/atomic_file.h"
#include "platform/core/codepage.h"
#include "platform/rows/data_scope.h"
#include "platform/core/file_paths.h"
#include "platform/os/process_launcher.h"
#include "platform/state/public_variables.h"
#include "platform/files/safe_zip.h"
#include "platform/ui/ui_host.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tav {

namespace {

const QString kExe = QStringLiteral(".exe");

// "Nagy Anna" becomes "Nagy[Anna"; the receiving program has to turn the bracket back into a
// blank.
QString blanksAsBrackets(const QString &text)
{
    return QString(text).replace(QLatin1Char(' '), QLatin1Char('['));
}

// The first row of a statement run once on the open connection, opened in
// `scope` under `name`; nullptr when it failed (the caller tells the user).
std::shared_ptr<ResultSet> readOnce(DataScope &scope, const QString &sql, qint64 prgid, const QString &name)
{
    db::Connection *connection = currentConnection();
    if (!connection)
        return nullptr;
    const db::MapResolver parameters{{QStringLiteral("prg_idm"), Value::number(prgid)}};
    const db::Status run = db::executeInto(*connection, sql, parameters, scope, name);
    if (!run) {
        qWarning().noquote() << run.error().text();
        return nullptr;
    }
    // An empty result counts as a failure too, so callers may read the first row without another
    // test.
    const auto set = scope.set(name);
    return set && set->goTop() ? set : nullptr;
}

// Whether the program file must be downloaded again: it is older than the
// stored time of its row. Asked only when connected.
bool storedIsNewer(qint64 prgid, const QString &program)
{
    // A scope of its own keeps this set apart from those of the login, and it goes away on return.
    DataScope scope;
    const auto prgt = readOnce(scope, QStringLiteral("select prgtime from programs where prgid = ?prg_idm"), prgid,
                               QStringLiteral("prgt"));
    // When the stored time cannot be read, the program on disk is taken as current and still gets
    // started.
    if (!prgt)
        return false;
    return olderThanStamp(program, prgt->value(0));
}

void showReleaseNotes(const QString &notes)
{
    if (!QFileInfo(notes).isFile())
        return;
    uiHost().notice(QStringLiteral("Frissítések leírása betöltése"), 0, NoticeMode::NoWait);
    // With no program associated with the notes they are skipped silently, and a failed opening is
    // only logged, since neither should hold up the module.
    if (!AssocExe(notes).isEmpty()) {
        const IoStatus opened = openWithAssociatedProgram(notes);
        if (!opened)
            qWarning().noquote() << opened.error();
    }
}

// Fetches and unpacks the stored program; false after telling the user.
bool download(qint64 prgid, const QString &title, const ModulePaths &paths)
{
    uiHost().notice(title + QStringLiteral(" frissítése folyik"), 0, NoticeMode::NoWait);
    DataScope scope;
    const auto prg = readOnce(scope, QStringLiteral("select prgzip,prgujdons from programs where prgid= ?prg_idM"),
                              prgid, QStringLiteral("prg"));
    // The notices do not wait for the user, so each way out has to clear the one on the screen.
    if (!prg) {
        uiHost().clearNotice();
        messagebox2(QStringLiteral("Program letöltési hiba"), msgbox::IconStop);
        return false;
    }
    uiHost().notice(title + QStringLiteral(" kicsomagolása folyik"), 0, NoticeMode::NoWait);
    const Value notes = prg->value(1);
    // A null column means no notes and nothing is written; an empty text is still a value and
    // writes an empty file.
    const IoStatus unpacked = unpackModule(paths, prg->value(0).bytes(),
                                           notes.isNull() ? std::nullopt : std::optional<QString>(notes.text()));
    if (!unpacked) {
        uiHost().clearNotice();
        messagebox2(QStringLiteral("Program letöltési hiba\n") + unpacked.error(), msgbox::IconStop);
        return false;
    }
    showReleaseNotes(paths.notes);
    uiHost().clearNotice();
    return true;
}

}  // namespace

QString moduleCommandLine(const PublicVariables &pv)
{
    return QStringList{pv.connection_name, blanksAsBrackets(pv.fkodnev), blanksAsBrackets(pv.user_password),
                       pv.servertrusted, pv.serverconuser, pv.serverconpass}
        .join(QLatin1Char(','));
}

std::optional<ModulePaths> modulePaths(const QString &workingFolder, const QString &prgname)
{
    const QString name = prgname.trimmed();
    // Comparing with the untouched name refuses whatever safeFileName() would alter. This matters
    // because QDir::filePath() returns an absolute name unchanged, which would leave the working
    // folder. A plain "raktar" gives raktar/raktar.exe below it.
    const std::optional<QString> safe = safeFileName(name);
    // A name with a folder part is refused, not cut to its last part.
    if (!safe || *safe != name)
        return std::nullopt;
    ModulePaths paths;
    paths.name = name;
    paths.folder = QDir(QFileInfo(workingFolder).absoluteFilePath()).filePath(name);
    const QDir folder(paths.folder);
    paths.program = folder.filePath(name + kExe);
    paths.archive = folder.filePath(name + QStringLiteral(".zip"));
    paths.notes = folder.filePath(name + QStringLiteral(".rtf"));
    return paths;
}

IoStatus createModuleFolder(const QString &workingFolder, const ModulePaths &paths)
{
    if (!QDir().mkpath(paths.folder))
        return IoStatus::failure(QStringLiteral("Nem hozható létre a mappa: %1").arg(paths.folder));
    const QList<std::pair<QString, QString>> seeds = {
        {QStringLiteral("szinek.mem"), QStringLiteral("szinek.mem")},
        {QStringLiteral("ures.ini"), paths.name + QStringLiteral(".ini")},
        {QStringLiteral("def_rep.dbf"), QStringLiteral("def_rep.dbf")},
        {QStringLiteral("minta.frx"), QStringLiteral("minta.frx")},
        {QStringLiteral("minta.frt"), QStringLiteral("minta.frt")},
    };
    for (const auto &[from, to] : seeds) {
        const QString source = resolvePath(workingFolder, from);
        const QString target = QDir(paths.folder).filePath(to);
        // A seed missing from the working folder is left out without an error, while a copy that
        // fails ends the work at once.
        if (!QFileInfo(source).isFile())
            continue;
        // QFile::copy() does not overwrite, so an old target has to go first. runModule() calls
        // this only when the module folder does not exist yet, which keeps a module's own .ini
        // from being replaced.
        QFile::remove(target);
        if (!QFile::copy(source, target))
            return IoStatus::failure(QStringLiteral("Nem másolható: %1 -> %2").arg(source, target));
    }
    return IoStatus::success();
}

IoStatus unpackModule(const ModulePaths &paths, const QByteArray &archive, const std::optional<QString> &releaseNotes)
{
    if (!QDir().mkpath(paths.folder))
        return IoStatus::failure(QStringLiteral("Nem hozható létre a mappa: %1").arg(paths.folder));
    if (const IoStatus written = writeFileAtomically(paths.archive, archive); !written)
        return written;
    ZipExtractOptions options;
    options.forceExecutable << QFileInfo(paths.program).fileName();
    const IoResult<QStringList> unpacked = extractZipFile(paths.archive, paths.folder, options);
    // Removed before the result is looked at, so a failed unpacking leaves no archive behind
    // either.
    QFile::remove(paths.archive);
    if (!unpacked)
        return IoStatus::failure(unpacked.error());
    // Written after the unpacking, so the notes from the database replace a file of the same name
    // from the archive. The text is stored in code page 1250.
    if (releaseNotes)
        return writeFileAtomically(paths.notes, toCodePage(*releaseNotes, CodePage::Cp1250));
    return IoStatus::success();
}

IoStatus startWithCommandLine(const QString &program, const QString &workingFolder, const PublicVariables &pv)
{
    // The fields go as one list element, so the program receives them as a single argument even if
    // one contains a blank.
    return startDetached(program, {moduleCommandLine(pv)}, workingFolder);
}

bool runModule(qint64 prgid, const QString &prgtitle, const QString &prgname)
{
    // Taken once at the start, so the paths and the started program share the same folder even if
    // the current one changes meanwhile.
    const QString workingFolder = QDir::currentPath();
    const bool connected = sql_connect();
    const std::optional<ModulePaths> paths = modulePaths(workingFolder, prgname);
    if (!paths) {
        sql_disconnect();
        messagebox2(QStringLiteral("Nincs meg a futtatandó file!\n") + prgname.trimmed(), msgbox::IconStop);
        return false;
    }
    const QString title = prgtitle.trimmed();
    // A missing program is always fetched. One that is present is fetched only when connected and
    // the stored time is newer; without a connection the user is told and the present copy is
    // started.
    bool fetch = !QFileInfo(paths->program).isFile();
    if (fetch && !QFileInfo(paths->folder).isDir()) {
        // A failure here is only logged, because unpackModule() creates the folder again and
        // reports its own error to the user.
        if (const IoStatus made = createModuleFolder(workingFolder, *paths); !made)
            qWarning().noquote() << made.error();
    }
    if (!fetch) {
        if (!connected)
            messagebox2(QStringLiteral("Csatlakozási hiba!\n") + publicVariables().connection_name, msgbox::IconStop);
        else
            fetch = storedIsNewer(prgid, paths->program);
    }
    if (fetch && !download(prgid, title, *paths)) {
        sql_disconnect();
        return false;
    }
    sql_disconnect();
    // An archive can unpack without error and still not contain <prgname>.exe, so the file is
    // looked for once more before the start.
    if (!QFileInfo(paths->program).isFile()) {
        messagebox2(QStringLiteral("Nincs meg a futtatandó file!\n") + paths->program, msgbox::IconStop);
        return false;
    }
    // The module runs in the launcher's working folder, not in its own module folder.
    const IoStatus started = startWithCommandLine(paths->program, workingFolder, publicVariables());
    if (!started) {
        messagebox2(QStringLiteral("A program nem indítható: %1\n%2").arg(paths->program, started.error()),
                    msgbox::IconStop);
        return false;
    }
    return true;
}

bool offerLauncherUpdate(const Value &storedLauncher)
{
    const QString workingFolder = QDir::currentPath();
    const QString launcher = resolvePath(workingFolder, QStringLiteral("tav_start.exe"));
    if (!QFileInfo(launcher).isFile() || !olderThanStamp(launcher, storedLauncher))
        return false;
    const int answer = messagebox2(QStringLiteral("A jelenleginél frissebb indítópult programot találtam. Letölthetem?\n"
                                                  "(Erősen javasolt)"),
                                   msgbox::Question);
    // An answer other than Yes keeps the present launcher, and the caller goes on as if nothing
    // newer had been found.
    if (answer != msgbox::AnswerYes)
        return false;
    const QString downloader = resolvePath(workingFolder, QStringLiteral("tav_dn.exe"));
    const IoStatus started = startWithCommandLine(downloader, workingFolder, publicVariables());
    if (started)
        return true;
    messagebox2(QStringLiteral("A frissítő program nem indítható: %1\n%2").arg(downloader, started.error()),
                msgbox::IconStop);
    return false;
}

}  // namespace tav
