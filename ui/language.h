#pragma once

// The window speaks Chinese unless English is asked for; the system's locale plays no part.
enum class Language { Chinese, English };

// VEMO_LANG (en or zh) first, then the choice remembered from the window, then Chinese.
Language ChosenLanguage();
// Kept for the next start.
void RememberLanguage(Language language);
// The window's own texts and the toolkit's standard ones (buttons, file dialog) in the language.
void InstallLanguage(Language language);
// The language installed last; Chinese before any.
Language InstalledLanguage();
