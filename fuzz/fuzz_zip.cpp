// Archives come from the database and from update packages: whatever they
// hold, extraction writes nothing outside the target folder.
#include "platform/files/safe_zip.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray archive(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)tav::listZip(archive);
    QTemporaryDir outer;
    if (!outer.isValid())
        return 0;
    const QString target = outer.filePath(QStringLiteral("target"));
    const auto written = tav::extractZip(archive, target);
    const QStringList beside = QDir(outer.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (!beside.isEmpty() && beside != QStringList{QStringLiteral("target")})
        std::abort();
    if (written.ok()) {
        for (const QString &path : written.value())
            if (!QDir::cleanPath(path).startsWith(target + u'/'))
                std::abort();
    }
    return 0;
}
