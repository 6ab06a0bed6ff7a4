/*
 * Looks up the Hungarian catalogue in Qt's translations folder and registers a translator that the
 * caller must keep.
 */
#include "launcher/qt_translations.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QLocale>

namespace tav {

std::unique_ptr<QTranslator> loadQtTranslations()
{
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Qt joins name, separator and locale, and falls back from qt_hu_HU to shorter forms such as
    // qt_hu.
    if (!translator->load(QLocale(QLocale::Hungarian, QLocale::Hungary), QStringLiteral("qt"), QStringLiteral("_"), folder)) {
        qWarning().noquote() << "A Qt magyar fordítása nem található itt:" << folder;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator.get());
    return translator;
}

}  // namespace tav
