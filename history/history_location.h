#pragma once

#include <QString>
#include <string>

// The user's history file: $XDG_STATE_HOME/vemo/history.sqlite, or ~/.local/state/vemo when the
// variable is unset or not an absolute path. Only the path; the store makes the folder.
QString HistoryPath();

// The name of the account this program runs as, for the entries' "user".
std::string HistoryUserName();
