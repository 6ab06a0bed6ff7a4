/*
 * Takes a database backup and then empties the log. Load() uses a short connection to read the
 * settings and check the user's right, and closes it before the form is shown. ok() opens its own
 * connection, asks for the database name, puts the path together and runs the backup; shrinkLog()
 * follows on the same connection, only after a success. Server and SQLite databases differ in how
 * the path is formed, in what the final message shows and in how the log is emptied.
 */
#include "maintenance/backup.h"

#include "db/backup_statements.h"
#include "db/dialect.h"
#include "foundation/base_controls.h"
#include "foundation/call_sql.h"
#include "foundation/server_procedures.h"
#include "foundation/setup.h"
#include "foundation/sql_connection.h"
#include "foundation/utility.h"
#include "maintenance/admin_guard.h"
#include "platform/rows/data_scope.h"
#include "platform/state/clock.h"
#include "platform/state/public_variables.h"

#include <QDir>
#include <QFileInfo>

namespace tav {

namespace {

QLineEdit *textBox(const QString &caption, QWidget *parent, int y)
{
    auto *label = new v_label(caption, parent);
    label->setGeometry(14, y, 90, 22);
    auto *box = new a_textbox(parent);
    box->setGeometry(110, y, 330, 22);
    return box;
}

// The first column of the first row of the set `alias` in `scope`; "" when none.
QString firstValue(DataScope &scope, const QString &alias)
{
    const std::shared_ptr<ResultSet> set = scope.set(alias);
    if (!set || !set->goTop() || set->eof())
        return {};
    return set->value(0).toDisplayString().trimmed();
}

}  // namespace

QString backupFileName(const QDate &day)
{
    return QStringLiteral("tsql_%1.bak").arg(day.toString(QStringLiteral("yyyyMMdd")));
}

QString backupPath(const QString &folder, const QString &file, bool local)
{
    const QString f = folder.trimmed();
    // A blank folder adds no separator either, so the result is the bare file name.
    if (f.isEmpty() || f.endsWith(QLatin1Char('/')) || f.endsWith(QLatin1Char('\\')))
        return f + file.trimmed();
    // A backslash wins when the folder holds both kinds: "D:\a/b" and "x.bak" give "D:\a/b\x.bak".
    // A folder without any, such as "mentes", gives "mentes/x.bak" when local and "mentes\x.bak"
    // for a server.
    const QChar separator = f.contains(QLatin1Char('\\')) ? QLatin1Char('\\')
                            : f.contains(QLatin1Char('/')) ? QLatin1Char('/')
                            : local                        ? QLatin1Char('/')
                                                           : QLatin1Char('\\');
    return f + separator + file.trimmed();
}

QString freeLocalBackupPath(const QString &path)
{
    const QString native = workingPath(path);
    if (!QFileInfo::exists(native))
        return native;
    const QFileInfo info(native);
    // Only the last extension is split off: a taken "a.b.bak" is followed by "a.b_2.bak", then
    // "a.b_3.bak". A name without an extension simply gets the number at its end.
    const QString stem = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2;; ++n) {
        const QString candidate = info.dir().filePath(QStringLiteral("%1_%2%3").arg(stem).arg(n).arg(suffix));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

backup::backup(const FormArguments &, QWidget *parent) : a_form(parent)
{
    setObjectName(QStringLiteral("backup"));
    setWindowTitle(QStringLiteral("Adatbázis mentés"));
    resize(460, 130);
    utvonal = textBox(QStringLiteral("Útvonal"), this, 14);
    filenev = textBox(QStringLiteral("File név"), this, 44);
    rendben = new a_btn_ok(this);
    rendben->setGeometry(120, 88, 100, 28);
    megse = new a_btn_cancel(this);
    megse->setGeometry(240, 88, 100, 28);
    connect(rendben, &QPushButton::clicked, this, &backup::ok);
}

bool backup::Load()
{
    // The connection is tried only after the base form has loaded, so a failure there leaves
    // nothing to close.
    if (!a_form::Load() || !sql_connect())
        return false;
    const PublicVariables &pv = publicVariables();
    const SqlCaller caller{&dataScope()};
    bool allowed = sp_USETUP_select(caller, pv.useridm) && sp_SETUP_select(caller, pv.cegevm);
    if (allowed) {
        call_sql(caller, QStringLiteral("select * from ceg"), QStringLiteral("ceg"));
        // The check reads the users table, so it has to run before the disconnect below.
        allowed = rendszergazda(*currentConnection());
    }
    // One disconnect serves both outcomes; no connection is held while the user looks at the form.
    sql_disconnect();
    if (!allowed)
        return false;
    utvonal->setText(Setup(QStringLiteral("setup"), 82, dataScope()).toDisplayString());
    filenev->setText(backupFileName(Clock::today()));
    return true;
}

void backup::ok()
{
    // Any answer other than Yes ends here, before a connection is opened.
    if (messagebox2(QStringLiteral("Mindenki kilépett a Tavirka rendszerből?"), msgbox::Question) != msgbox::AnswerYes)
        return;
    if (!sql_connect())
        return;
    const SqlCaller caller{&dataScope()};
    if (!call_sql(caller, db::databaseNameQuery(), QStringLiteral("dbname"))) {
        sql_disconnect();
        return;
    }
    const QString database = firstValue(dataScope(), QStringLiteral("dbname"));
    // The dialect is recognised by its address, by comparing it with the object sqliteDialect()
    // returns.
    const bool sqlite = &currentConnection()->dialect() == &db::sqliteDialect();
    QString path = backupPath(utvonal->text(), filenev->text(), sqlite);
    // Only a file of this machine can be tested for existence. A server's path lies on the
    // server's disk, where such a test would say nothing.
    if (sqlite)
        path = freeLocalBackupPath(path);
    uiHost().notice(QStringLiteral("Türelem, ez hosszú ideig is tarthat .."), 0, NoticeMode::NoWait);
    // The path travels as a bound parameter, while the database name is handed to the function
    // that builds the statement.
    const db::MapResolver target{{QStringLiteral("path"), Value::character(path)}};
    const bool done = call_sql(SqlCaller{&dataScope(), &target}, db::backupStatement(database));
    // Cleared before the result is examined, so that the waiting notice also disappears after a
    // failure.
    uiHost().clearNotice();
    // After a failed backup the form stays open with its fields unchanged, so the user can correct
    // the path and try again.
    if (!done) {
        sql_disconnect();
        return;
    }
    // The SQLite message names the file because the number added to a taken name can make it
    // differ from what was typed.
    messagebox2(sqlite ? QStringLiteral("Mentés megtörtént!") + QLatin1Char('\n') + path : QStringLiteral("Mentés megtörtént!"),
                msgbox::IconExclamation);
    // Needs the connection still open. Its outcome is not reported back, so the form closes after
    // a successful backup either way.
    shrinkLog(database, sqlite);
    sql_disconnect();
    release();
}

void backup::shrinkLog(const QString &database, bool sqlite)
{
    uiHost().notice(QStringLiteral("Log file ürítés ..."), 0, NoticeMode::NoWait);
    const SqlCaller caller{&dataScope()};
    if (sqlite) {
        call_sql(caller, db::sqliteLogCheckpoint());
    } else {
        // The recovery model is read, never changed: switching it breaks the
        // log-backup chain or lets the log grow without bound.
        const db::MapResolver name{{QStringLiteral("dbname"), Value::character(database)}};
        call_sql(SqlCaller{&dataScope(), &name}, db::recoveryModelQuery(), QStringLiteral("recovery"));
        if (call_sql(caller, db::logFileQuery(), QStringLiteral("logfile"))) {
            const QString logical = firstValue(dataScope(), QStringLiteral("logfile"));
            // The shrink statement needs the logical name of the log file; without one nothing is
            // shrunk.
            if (!logical.isEmpty())
                call_sql(caller, db::shrinkFileStatement(logical));
        }
    }
    uiHost().clearNotice();
}

}  // namespace tav
