#include "ui/language.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTranslator>
#include <optional>

#include "platform/dialog/qt_translations.h"

namespace {

constexpr char kSettingKey[] = "language";
constexpr char kEnglishCode[] = "en";
constexpr char kChineseCode[] = "zh";

Language g_installed = Language::Chinese;
QTranslator* g_windowTexts = nullptr;

std::optional<Language> FromCode(const QString& code) {
    if (code.startsWith(QLatin1String(kEnglishCode), Qt::CaseInsensitive)) {
        return Language::English;
    }
    if (code.startsWith(QLatin1String(kChineseCode), Qt::CaseInsensitive)) {
        return Language::Chinese;
    }
    return std::nullopt;
}

}  // namespace

Language ChosenLanguage() {
    if (const auto asked = FromCode(qEnvironmentVariable("VEMO_LANG"))) {
        return *asked;
    }
    return FromCode(QSettings().value(QLatin1String(kSettingKey)).toString())
        .value_or(Language::Chinese);
}

void RememberLanguage(Language language) {
    QSettings settings;
    settings.setValue(QLatin1String(kSettingKey),
                      QLatin1String(language == Language::English ? kEnglishCode : kChineseCode));
    settings.sync();
}

void InstallLanguage(Language language) {
    if (g_windowTexts != nullptr) {
        QCoreApplication::removeTranslator(g_windowTexts);
        delete g_windowTexts;
        g_windowTexts = nullptr;
    }
    // The program is written in Chinese and the toolkit in English: each needs the other's texts.
    if (language == Language::English) {
        g_windowTexts = new QTranslator;
        if (g_windowTexts->load(QStringLiteral(":/i18n/vemo_en.qm"))) {
            QCoreApplication::installTranslator(g_windowTexts);
        }
        UnloadToolkitTranslations();
    } else {
        LoadToolkitTranslations();
    }
    g_installed = language;
}

Language InstalledLanguage() {
    return g_installed;
}
