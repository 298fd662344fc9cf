#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

#include "ui/language.h"

// The README's pictures come in both languages: VEMO_SCREENSHOT_LANG=en draws the window in
// English and names each picture NAME-en.png beside the Chinese NAME.png.
inline bool ScreenshotsInEnglish() {
    return qEnvironmentVariable("VEMO_SCREENSHOT_LANG") == QStringLiteral("en");
}

inline void InstallScreenshotLanguage() {
    InstallLanguage(ScreenshotsInEnglish() ? Language::English : Language::Chinese);
}

inline QString ScreenshotPath(const QString& folder, const char* name) {
    const QString suffix =
        ScreenshotsInEnglish() ? QStringLiteral("-en.png") : QStringLiteral(".png");
    return QDir(folder).filePath(QLatin1String(name) + suffix);
}
