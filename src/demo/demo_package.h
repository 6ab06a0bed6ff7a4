#pragma once
// The demo's update package: what the system update needs to bring a
// database to the level of the demo schema. Its description tables dbf\tlt
// and dbf\mlt are read from a demo database built afresh from the compiled-in
// schema and rows: every table with its columns, types, identity, defaults
// and indexes, the captions and flags from the demo's own dictionary rows;
// dbf\sqltypes, indexed on its type code, comes from demo/package/.
//
// The update deletes the package it ran, so the demo maker writes it anew
// on every run.

#include "platform/core/io_result.h"

#include <QString>

namespace tav::demo {

//! The package's file name in the demo folder; the update accepts it by its end.
inline constexpr const char *kDemoPackageFile = "demo_tasql_friss.zip";

//! Writes the package as `kDemoPackageFile` into `folder`, replacing one there.
IoStatus demo_package(const QString &folder);

}  // namespace tav::demo
