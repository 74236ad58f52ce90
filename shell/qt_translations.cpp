/*
 * Loads the qtbase catalogue for a fixed Japanese locale from Qt's own translations folder;
 * installing it passes no ownership, so the caller must hold the result.
 */
#include "shell/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kurvo::shell {

std::unique_ptr<QTranslator> install_japanese_qt_texts()
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    QCoreApplication::installTranslator(translator.get());
    return translator;
}

}  // namespace kurvo::shell
