#pragma once
// The working folder's own data sources. A folder may hold an odbc.ini (the
// demo folder does); unixODBC reads the file that ODBCINI names, once, when
// the first connection of the process is made, and keeps it.

#include <QString>

namespace tav::db {

//! Points unixODBC at `<folder>/odbc.ini` when that file exists, and says
//! whether it did. Call it before the first connection of the process; later
//! calls reach only a driver manager that has not read its files yet.
bool useOdbcIniOf(const QString &folder);

}  // namespace tav::db
