#pragma once

#include <QString>
#include <string>

// The user's history file: $XDG_STATE_HOME/vemo/history.sqlite, or ~/.local/state/vemo when the
// variable is unset or not an absolute path (on Windows: %LOCALAPPDATA%\vemo). Only the path.
QString HistoryPath();

// The name of the account this program runs as, for the entries' "user".
std::string HistoryUserName();

// Makes the history's folder when it is missing, for this user alone, and checks that it is
// still that; false when it cannot be had.
bool PrepareHistoryFolder(const QString& folder);
