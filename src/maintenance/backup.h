#pragma once
// The backup form `backup` ("Adatbázis mentés"): an administrator takes a
// full backup of the database into a file, then the log is emptied.
//
// On SQL Server the file lies on the server's disk and each backup is
// appended to it as a new set. The embedded SQLite database is copied into
// a file of the workstation, which is never overwritten: a second backup
// under the same name gets _2, _3, ... before its extension.

#include "foundation/a_form.h"
#include "foundation/class_registry.h"

#include <QDate>

class QLineEdit;
class QPushButton;

namespace tav {

// "tsql_" + yyyymmdd + ".bak".
QString backupFileName(const QDate &day);
// The folder and the file name, trimmed, joined: no separator added when the
// folder ends in '/' or '\', else the one the folder already uses, else `\`
// for a server's path and '/' for a local one.
QString backupPath(const QString &folder, const QString &file, bool local);
// A local backup path as a file of this machine: backslashes become '/', a
// relative path lies below the working folder, and a name already taken
// gets _2, _3, ... before its extension.
QString freeLocalBackupPath(const QString &path);

class backup : public a_form {
    Q_OBJECT
public:
    backup(const FormArguments &arguments, QWidget *parent = nullptr);

    QLineEdit *utvonal;  //!< "Útvonal"
    QLineEdit *filenev;  //!< "File név"
    QPushButton *rendben;
    QPushButton *megse;

    // "Rendben": takes the backup; after a success the form closes.
    void ok();

protected:
    bool Load() override;

private:
    void shrinkLog(const QString &database, bool sqlite);
};

}  // namespace tav
