/*
 * Sets the process's ODBCINI variable to an absolute path, so a later change of working directory
 * does not matter.
 */
#include "db/odbc_ini.h"

#include <QDir>
#include <QFileInfo>

namespace tav::db {

bool useOdbcIniOf(const QString &folder)
{
    const QFileInfo ini(QDir(folder).filePath(QStringLiteral("odbc.ini")));
    if (!ini.isFile())
        return false;
    return qputenv("ODBCINI", QFile::encodeName(ini.absoluteFilePath()));
}

}  // namespace tav::db
