#pragma once
// The demo working folder: everything a new user needs to run the system with
// no server. The folder gets tav3.ini (start-up keys), odbc.ini (the data
// source of the demo database), Common/ and Images/, tavirka.db built from
// the demo schema and rows compiled into the program, with the demo report
// templates in its stored reports, and the demo files of demo_reports.h.
//
// Making it again is harmless: a database and a tav3.ini already there are
// left as they are (they may hold the user's work and choices); odbc.ini is
// written anew, since it only says where the folder is; missing pieces are
// made.

#include "platform/core/io_result.h"

#include <QString>

namespace tav::demo {

//! The data-source name of the demo database.
inline constexpr const char *kDemoDataSource = "tavirka";
//! The database file's name in the working folder.
inline constexpr const char *kDemoDatabaseFile = "tavirka.db";

//! The demo module's `prgname` in the `programs` table.
inline constexpr const char *kDemoModuleName = "demo";

//! Builds or completes the demo working folder `folder` (made when missing).
//! With `moduleProgram` (a program file), a database built anew also gets
//! that program as the demo module (addDemoModule).
IoStatus makeDemoFolder(const QString &folder, const QString &moduleProgram = {});

//! Stores the program file `program` in the demo database file `database` as
//! the demo module: zipped as `<prgname>.exe` into `prgzip`, its file time as
//! `prgtime`, and a button picture as `png`.
IoStatus addDemoModule(const QString &database, const QString &program);

//! The demo module's button picture (PNG bytes).
QByteArray demoButtonPicture();

//! The SQL the demo database is made of: the schema, then the rows (each with
//! the concerns' own files after the main one).
QString demoSchemaSql();
QString demoDataSql();

}  // namespace tav::demo
