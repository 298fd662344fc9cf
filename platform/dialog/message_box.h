#pragma once

#include <QString>

// The application name: the executable's file name without its extension.
QString AfxGetAppName();

// A modal message box with only an OK button, the application name as its caption and the
// warning icon. Answers IDOK.
int AfxMessageBox(const QString& text);
