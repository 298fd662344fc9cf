#pragma once

#include <QString>

// Where the single-copy lock and the activation channel of this user on this display live.
// Linux: the user's runtime directory, else ~/.cache/vemo, which only the user may write; the
// names carry the display, so that a copy on another display starts on its own (see
// private_folder_linux.h). Windows: names in the login session's namespace.
QString InstanceLockPath(const QString& title);
QString InstanceSocketPath(const QString& title);

enum class LockResult { Acquired, HeldByAnotherCopy, Failed };

// Takes the lock without waiting: an exclusive flock on the file (Linux), a named mutex (Windows).
// On Acquired, descriptor holds it for the life of the process; the system drops the lock when
// the process ends, however it ends. An empty path (no safe folder) fails.
LockResult AcquireInstanceLock(const QString& path, int& descriptor);
