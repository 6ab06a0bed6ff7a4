#pragma once
// The demo's update package: what the system update needs to bring a
// database to the level of the demo schema. Its description tables dbf\tlt
// and dbf\mlt are read from a demo database built afresh from the compiled-in
// schema and rows: every table with its columns, types, identity, defaults
// and indexes, the captions and flags from the demo's own dictionary rows;
// dbf\sqltypes, indexed on its type code, comes from demo/package/. The seed
// tables come from the demo's rows (settings, colours, menus, keys, towns,
// the first user sealed for program 1) and from demo/package/ (the balance
// sheet's lines, a document, release notes, a journal view template).
//
// The update deletes the package it ran, so the demo maker writes it anew
// on every run.

#include "platform/core/io_result.h"

#include <QList>
#include <QString>

namespace tav::demo {

//! A module program the package carries: its `prgname` in the demo's
//! `programs` table and the program file stored as exe\<prgname>.exe.
struct PackagedProgram {
    QString prgname;
    QString file;
};

//! The package's file name in the demo folder; the update accepts it by its end.
inline constexpr const char *kDemoPackageFile = "demo_tasql_friss.zip";

//! Writes the package as `kDemoPackageFile` into `folder`, replacing one
//! there: the description tables, the seed tables from the demo's rows and
//! demo/package/, the document and view templates of demo/package/, and the
//! `programs` rows of `programs` with their program files.
IoStatus demo_package(const QString &folder, const QList<PackagedProgram> &programs = {});

}  // namespace tav::demo
