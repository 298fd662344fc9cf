#pragma once

// Installs the toolkit's own Chinese texts (standard buttons, the file dialog), so that the
// program speaks one language. Without the translation files the texts stay English.
void LoadToolkitTranslations();
// Takes them away again: the toolkit speaks its own English.
void UnloadToolkitTranslations();
