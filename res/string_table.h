#pragma once

#include <QString>

// The program's string resources; an unknown number gives an empty string.
QString LoadString(int id);
