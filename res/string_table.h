#pragma once

#include <QString>

// The program's string resources; an unknown number gives an empty string.

// The text as the program is written, the same in every language.
const char* SourceString(int id);
// The text in the language the window speaks.
QString LoadString(int id);
