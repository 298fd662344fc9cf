#pragma once

#include <QObject>

#include "history/history_store.h"

// The user's history as the window writes it. A problem with it is said once, in a message box
// that opens after the current event: a command or an update outcome being written is never held
// up or re-entered by it.
class CWindowHistory : public CHistoryStore {
public:
    // Unless a test names another file, the user's own.
    explicit CWindowHistory(QObject* owner);
    CWindowHistory(QObject* owner, const QString& path);
};
