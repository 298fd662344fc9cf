#include "platform/dialog/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
QTranslator* g_toolkitTexts = nullptr;
}  // namespace

void LoadToolkitTranslations() {
    if (g_toolkitTexts != nullptr) {
        return;
    }
    auto* translator = new QTranslator;
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    if (translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        g_toolkitTexts = translator;
    } else {
        delete translator;
    }
}

void UnloadToolkitTranslations() {
    if (g_toolkitTexts != nullptr) {
        QCoreApplication::removeTranslator(g_toolkitTexts);
        delete g_toolkitTexts;
        g_toolkitTexts = nullptr;
    }
}
