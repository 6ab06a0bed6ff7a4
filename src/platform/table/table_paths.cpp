#include "platform/table/table_paths.h"

#include <QDir>
#include <QFileInfo>

namespace tav {

QString siblingPath(const QString &tablePath, const QString &extension)
{
    const QFileInfo table(tablePath);
    const QString suffix = table.suffix();
    const bool upper = !suffix.isEmpty() && suffix == suffix.toUpper() && suffix != suffix.toLower();
    const QString name = table.completeBaseName() + u'.' + (upper ? extension.toUpper() : extension.toLower());
    const QDir dir = table.dir();
    if (QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    // Name filters match without regard to case; a name with wildcard
    // characters is only taken as it is.
    if (!name.contains(u'*') && !name.contains(u'?') && !name.contains(u'[')) {
        const QStringList found = dir.entryList({name}, QDir::Files | QDir::Hidden);
        if (!found.isEmpty())
            return dir.filePath(found.first());
    }
    return dir.filePath(name);
}

}  // namespace tav
