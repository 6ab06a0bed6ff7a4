#pragma once
// The road of a main-menu click: the module's folder with its seed files, the
// freshness test of its program file against the stored one, the download
// and unpack from the database with the release notes, and the start with
// the module command line. Also the launcher's own freshness test and the
// hand-over to the launcher downloader.
//
// Program files keep the names the database and the archives give them
// (`<prgname>.exe`, `tav_dn.exe`, `tav_start.exe`); on Linux they are
// ordinary executables whose run bit is set when they are unpacked.

#include "platform/core/io_result.h"

#include <QString>
#include <optional>

namespace tav {

class PublicVariables;
class Value;

// The six comma-separated fields that the module programs and the launcher
// downloader read from their command line: data-source name, user name and
// password (blanks written as '['), the trusted switch, the SQL login name
// and password. Nothing else is quoted or escaped.
QString moduleCommandLine(const PublicVariables &pv);

// The places of one module below the working folder.
struct ModulePaths {
    QString name;     // prgname, trimmed
    QString folder;   // <working folder>/<prgname>
    QString program;  // <folder>/<prgname>.exe
    QString archive;  // <folder>/<prgname>.zip, only while downloading
    QString notes;    // <folder>/<prgname>.rtf, the release notes
};

// The paths of the module `prgname` (a value from the database) below
// `workingFolder`; nullopt when the name is not a plain file-name component,
// so that no stored value can name a place outside the working folder.
std::optional<ModulePaths> modulePaths(const QString &workingFolder, const QString &prgname);

// Makes the module folder and copies the seed files into it from the working
// folder (each that exists there): szinek.mem, ures.ini (as <prgname>.ini),
// def_rep.dbf, minta.frx and minta.frt.
IoStatus createModuleFolder(const QString &workingFolder, const ModulePaths &paths);

// Writes the stored archive as the module's zip file, unpacks it into the
// module folder (the program file always gets its run bit; an entry that
// would leave the folder refuses the whole archive), writes the release notes
// when there are some, and deletes the zip file on every way out.
IoStatus unpackModule(const ModulePaths &paths, const QByteArray &archive, const std::optional<QString> &releaseNotes);

// Starts `program` with the six fields as its one argument, in
// `workingFolder`, without waiting.
IoStatus startWithCommandLine(const QString &program, const QString &workingFolder, const PublicVariables &pv);

// The click on the button of the program row `prgid`: connects, makes the
// folder, downloads and unpacks the program when it is missing or older than
// the stored one, disconnects, and starts it. Every failure is told to the
// user. True when the module was started.
bool runModule(qint64 prgid, const QString &prgtitle, const QString &prgname);

// The launcher's offer of a newer stored launcher, on the open connection:
// when the `prgtime` of the `programs` row 0 is a later minute than that of
// tav_start.exe of the working folder (nothing is offered when either is
// missing), asks the user; on Yes starts
// tav_dn.exe with the module command line. True when the downloader was
// started and the launcher must end; a downloader that cannot start is
// reported and the launcher goes on.
bool offerLauncherUpdate(const Value &storedLauncher);

}  // namespace tav
