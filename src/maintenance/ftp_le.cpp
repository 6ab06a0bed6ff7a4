/*
 * Tries an FTP connection in both directions and shows what happened. The dialog's Load reads the
 * setup rows into its data scope and gives the database connection back; the button later starts
 * ftp_le, which takes its settings from that scope. One client then sends, lists, receives and
 * lists again. Only a failed connect ends the run early: a failed transfer is told and the next
 * step still follows.
 */
#include "maintenance/ftp_le.h"

#include "foundation/base_controls.h"
#include "foundation/server_procedures.h"
#include "foundation/setup.h"
#include "foundation/sql_connection.h"
#include "foundation/utility.h"
#include "platform/net/ftp_client.h"
#include "platform/rows/data_scope.h"
#include "platform/state/public_variables.h"
#include "platform/ui/ui_host.h"

#include <QPlainTextEdit>

namespace tav {

namespace {

// A line break of the report box.
const QString kCrLf = QStringLiteral("\n");

void report(QPlainTextEdit *box1, const QString &text)
{
    // Without a box the text is dropped.
    if (!box1)
        return;
    box1->moveCursor(QTextCursor::End);
    box1->insertPlainText(text);
}

QString setting(DataScope &scope, qint64 id)
{
    // Trimmed, so that a user name of blanks counts as empty in ftp_le and gets the default.
    return Setup(QStringLiteral("setup"), id, scope).toDisplayString().trimmed();
}

}  // namespace

void ListDir(FtpClient &client)
{
    QString folder;
    // Cleared, so that nothing half-read is printed after the heading.
    if (!client.currentFolder(folder))
        folder.clear();
    QList<FtpEntry> entries;
    // A failure that left no entries and carries kNoFiles is just an empty folder. Other failures
    // are printed, and the heading still follows.
    if (!client.list(QStringLiteral("*.*"), entries) && !(entries.isEmpty() && client.lastErrorNumber() == FtpClient::kNoFiles))
        uiHost().screenLine(client.lastErrorText());
    uiHost().screenLine(QString());
    uiHost().screenLine(QStringLiteral("FTP Directory: ") + folder);
    for (const FtpEntry &e : entries)
        uiHost().screenLine(QStringLiteral("   ") + e.name.leftJustified(25) + QString::number(e.size).rightJustified(12)
                            + QLatin1Char(' ') + e.modified.toString(QStringLiteral("yyyy.MM.dd")).leftJustified(14)
                            + e.attributes);
    uiHost().screenLine(QString());
}

void ftp_le(QPlainTextEdit *box1, DataScope &scope)
{
    const QString host = setting(scope, 83);
    const QString password = setting(scope, 84);
    QString user = setting(scope, 85);
    if (user.isEmpty())
        user = QStringLiteral("bodrix");
    FtpClient client;
    if (!client.connect(user, password, host, QStringLiteral("21"))) {
        client.close();
        report(box1, QStringLiteral("Nincs kapcsolat az FTP -re ") + kCrLf + client.lastErrorText() + kCrLf);
        return;
    }
    uiHost().notice(QStringLiteral("Kapcsolat rendben"), 0, NoticeMode::NoWait);
    uiHost().screenLine(QStringLiteral("--- Sending File to FTP Server"));
    // The file must already be in the working folder; nothing here creates it.
    if (!client.put(workingPath(QStringLiteral("testfile.txt")), QStringLiteral("testfile.txt")))
        report(box1, QStringLiteral("Másolási hiba FTP -re ") + kCrLf + client.lastErrorText() + kCrLf);
    ListDir(client);
    uiHost().screenLine(QStringLiteral("--- Receiving File to FTP Server"));
    // Fetched under another name, so the sent file is not overwritten and the two can be compared.
    if (!client.get(QStringLiteral("testfile.txt"), workingPath(QStringLiteral("testfile.new")), true))
        uiHost().screenLine(client.lastErrorText());
    ListDir(client);
    client.close();
    uiHost().clearNotice();
}

ftp_teszt::ftp_teszt(const FormArguments &, QWidget *parent) : a_form(parent)
{
    setObjectName(QStringLiteral("ftp_teszt"));
    setWindowTitle(QStringLiteral("FTP teszt"));
    resize(460, 260);
    box1 = new a_editbox(this);
    box1->setGeometry(14, 14, 432, 186);
    box1->setReadOnly(true);
    inditas = new a_btn(QStringLiteral("Indítás"), this);
    inditas->setGeometry(120, 214, 100, 28);
    megse = new a_btn_cancel(this);
    megse->setGeometry(240, 214, 100, 28);
    connect(inditas, &QPushButton::clicked, this, [this] { ftp_le(box1, dataScope()); });
}

bool ftp_teszt::Load()
{
    if (!a_form::Load() || !sql_connect())
        return false;
    // The result is held until after the disconnect, so a failed read gives the connection back
    // too.
    const bool read = sp_SETUP_select(SqlCaller{&dataScope()}, publicVariables().cegevm);
    sql_disconnect();
    return read;
}

}  // namespace tav
