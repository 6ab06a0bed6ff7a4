/*
 * Drives one database update from a zip package. Load reads the user's and the company's settings
 * and gives its connection back; ok opens a new one, checks the administrator right and the
 * package's name, and hands over to runPackage, which unpacks the zip and runs the ticked steps in
 * a fixed order. The steps share that connection, the form's data scope and the unpacked folder.
 * An early exit after the connect has to disconnect by itself, while a run that got past the
 * unpacking ends through cleanUp, which does so for it.
 */
#include "maintenance/frissit.h"

#include "foundation/base_controls.h"
#include "foundation/call_sql.h"
#include "foundation/server_procedures.h"
#include "foundation/sql_connection.h"
#include "foundation/utility.h"
#include "maintenance/admin_guard.h"
#include "maintenance/strukfel.h"
#include "maintenance/update_step.h"
#include "maintenance/update_steps.h"
#include "platform/core/file_paths.h"
#include "platform/files/safe_zip.h"
#include "platform/rows/data_scope.h"
#include "platform/state/public_variables.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QRadioButton>

namespace tav {

namespace {

const QString kWorkFolder = QStringLiteral("frissit");

// The boxes share left edge and size, so the caller gives only the height; the parent owns the
// box.
QCheckBox *stepBox(const QString &caption, QWidget *parent, int y, bool ticked)
{
    auto *box = new a_check(caption, parent);
    box->setGeometry(20, y, 200, 22);
    box->setChecked(ticked);
    return box;
}

}  // namespace

bool isUpdatePackage(const QString &path)
{
    // Only the end of the path counts, in any letter case: "uj_tasql_friss.zip" passes,
    // "tasql_friss(1).zip" does not.
    return path.toUpper().endsWith(QLatin1String("TASQL_FRISS.ZIP"));
}

QStringList updateWorkFolders()
{
    // The empty last entry stands for frissit/ itself; cleanUp takes the folder as it is for it
    // instead of resolving a subfolder.
    return {QStringLiteral("dbf"),          QStringLiteral("exe"),           QStringLiteral("func"),
            QStringLiteral("stored"),       QStringLiteral("triggers"),      QStringLiteral("view"),
            QStringLiteral("doc"),          QStringLiteral("sqlite/view"),   QStringLiteral("sqlite/triggers"),
            QString()};
}

frissit::frissit(const FormArguments &, QWidget *parent)
    : a_form(parent), quit_([] {
          // Queued, so the exit runs from the event loop after ok has returned, not in the middle
          // of the click's handler.
          QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); },
                                    Qt::QueuedConnection);
      })
{
    setObjectName(QStringLiteral("frissit"));
    setWindowTitle(QStringLiteral("Tavirka rendszer frissítése"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(460, 330);
    struktura = stepBox(QStringLiteral("Stuktura"), this, 16, true);
    exeFile = stepBox(QStringLiteral("EXE file"), this, 42, true);
    triggerek = stepBox(QStringLiteral("Trigger,stored .."), this, 68, true);
    defTablak = stepBox(QStringLiteral("Def. táblák"), this, 94, true);
    dokumentacio = stepBox(QStringLiteral("Dokumentáció"), this, 120, true);
    lepesenkent = stepBox(QStringLiteral("Lépésenként üzenet"), this, 156, false);

    auto *honnan = new QGroupBox(this);
    honnan->setGeometry(240, 16, 200, 64);
    fajlbol = new QRadioButton(QStringLiteral("Fileból"), honnan);
    fajlbol->setGeometry(10, 8, 180, 22);
    fajlbol->setChecked(true);
    ftprol = new QRadioButton(QStringLiteral("Ftp-ről"), honnan);
    ftprol->setGeometry(10, 34, 180, 22);
    ftprol->setEnabled(false);
    auto *group = new QButtonGroup(honnan);
    group->addButton(fajlbol);
    group->addButton(ftprol);

    hibak = new a_editbox(this);
    hibak->setGeometry(240, 90, 200, 180);
    rendben = new a_btn_ok(this);
    rendben->setGeometry(120, 288, 100, 28);
    megse = new a_btn_cancel(this);
    megse->setGeometry(240, 288, 100, 28);
    connect(rendben, &QPushButton::clicked, this, &frissit::ok);
}

bool frissit::Load()
{
    if (!a_form::Load())
        return false;
    if (!sql_connect())
        return false;
    const PublicVariables &pv = publicVariables();
    const SqlCaller caller{&dataScope()};
    // The company's settings are read only when the user's came, and both must succeed for the
    // form to open; the outcome of reading ceg does not count.
    const bool settings = sp_USETUP_select(caller, pv.useridm) && sp_SETUP_select(caller, pv.cegevm);
    if (settings)
        call_sql(caller, QStringLiteral("select * from ceg"), QStringLiteral("ceg"));
    // No connection is held while the form waits for the user; ok makes its own.
    sql_disconnect();
    return settings;
}

void frissit::ok()
{
    if (messagebox2(QStringLiteral("Mindenki kilépett a Tavirka rendszerből?"), msgbox::Question) != msgbox::AnswerYes)
        return;
    // From here on each early return has to disconnect first.
    if (!sql_connect())
        return;
    db::Connection *connection = currentConnection();
    if (!rendszergazda(*connection)) {
        sql_disconnect();
        return;
    }
    FileDialogRequest request;
    request.extension = QStringLiteral("zip");
    request.prompt = QStringLiteral("Tavirkamag frissítő file:");
    const QString package = uiHost().openFileName(request);
    if (package.isEmpty()) {
        sql_disconnect();
        return;
    }
    if (!isUpdatePackage(package)) {
        messagebox2(QStringLiteral("Ez nem az a file amit keresek!"), msgbox::IconExclamation);
        sql_disconnect();
        return;
    }
    // runPackage takes the connection over and closes it on each of its ways out.
    runPackage(package);
}

void frissit::runPackage(const QString &package)
{
    const QString folder = workingPath(kWorkFolder);
    // mkpath also succeeds when the folder is already there, so a repeated run passes.
    if (!QDir().mkpath(folder)) {
        messagebox2(QStringLiteral("A(z) %1 mappa nem hozható létre.").arg(folder), msgbox::IconStop);
        sql_disconnect();
        return;
    }
    uiHost().notice(QStringLiteral("Frissítő csomag hígítása ..."), 0, NoticeMode::NoWait);
    // When unpacking fails the package file is kept, since only cleanUp deletes it, and it can be
    // picked again.
    const IoResult<QStringList> unpacked = extractZipFile(package, folder);
    if (!unpacked) {
        uiHost().clearNotice();
        messagebox2(QStringLiteral("A frissítő csomag nem bontható ki:") + QLatin1Char('\n') + unpacked.error(),
                    msgbox::IconStop);
        sql_disconnect();
        return;
    }
    uiHost().notice(QStringLiteral("Felülírás.."), 0, NoticeMode::NoWait);
    // Only -1 means a structure failure. Starting from 1 lets the later steps run when the
    // structure step is not ticked.
    int result = 1;
    if (struktura->isChecked()) {
        StructureReport report;
        report.lepesenkent = lepesenkent->isChecked();
        // The cursor goes to the end first, because the text is inserted where the cursor stands
        // and the user may have clicked elsewhere in the box.
        report.editBox = [this](const QString &line) {
            hibak->moveCursor(QTextCursor::End);
            hibak->insertPlainText(line);
        };
        result = strukfel(*currentConnection(), dataScope(), folder, report);
    }
    const UpdateStep step(*currentConnection(), dataScope(), folder);
    // Not tied to the structure result, unlike the steps below.
    if (exeFile->isChecked()) {
        uiHost().notice(QStringLiteral("exek ..."), 0, NoticeMode::NoWait);
        exek(step);
    }
    if (result != -1) {
        if (dokumentacio->isChecked()) {
            uiHost().notice(QStringLiteral("Dokumentáció ..."), 0, NoticeMode::NoWait);
            // The qualifier is needed: inside the class the plain name finds the check box of the
            // same name. The same holds for triggerek below.
            tav::dokumentacio(step);
        }
        if (defTablak->isChecked()) {
            def_tablak(step);
            views(step);
        }
        if (triggerek->isChecked()) {
            // Functions go in before the procedures and triggers, which may call them.
            funkciok(step);
            stored_proc(step);
            tav::triggerek(step);
        }
    }
    uiHost().clearNotice();
    // Done before the closing message, so the connection is not held while the box waits for an
    // answer.
    cleanUp(package);
    // After a structure failure the form stays open, with the failed tables and statements still
    // readable in hibak.
    if (result == -1) {
        messagebox2(QStringLiteral("Sajnos hiba keletkezett a művelet során"), msgbox::IconExclamation);
        return;
    }
    messagebox2(QStringLiteral("Kész! Kilépek"), msgbox::IconExclamation);
    quit_();
}

void frissit::cleanUp(const QString &package)
{
    sql_disconnect();
    // The result sets are closed before the files go, so that none of the scope is still open when
    // the package's tables are deleted.
    dataScope().closeAll();
    const QString folder = workingPath(kWorkFolder);
    // A file that cannot be removed does not change the outcome of the run.
    for (const QString &sub : updateWorkFolders())
        (void)removeMatching(sub.isEmpty() ? folder : resolvePath(folder, sub), QStringLiteral("*"));
    QFile::remove(package);
}

}  // namespace tav
