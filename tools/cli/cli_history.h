#pragma once

#include "history/history_store.h"

// The user's history as vemo-cli writes it: a problem with it is said once on standard error,
// "vemo-cli COMMAND: the history ... cannot be written, going on without it: ...", and never
// changes the command's outcome.
class CCliHistory : public CHistoryStore {
public:
    explicit CCliHistory(const char* command);
};
