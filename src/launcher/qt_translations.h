#pragma once
// Qt's own texts (file dialogs, standard buttons, edit menus) in Hungarian,
// from the translations the system's Qt package set installs.

#include <QTranslator>
#include <memory>

namespace tav {

// Installs Qt's Hungarian translation in the application; it stays in force
// while the returned translator lives. Null when the translation files are
// not installed (Qt then speaks English).
std::unique_ptr<QTranslator> loadQtTranslations();

}  // namespace tav
