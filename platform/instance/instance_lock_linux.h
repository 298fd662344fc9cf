#pragma once

#include <QString>

// Where the single-copy lock and the activation socket of this user live: the user's runtime
// directory, else /tmp with the user id in the names.
QString InstanceLockPath(const QString& title);
QString InstanceSocketPath(const QString& title);

enum class LockResult { Acquired, HeldByAnotherCopy, Failed };

// Takes an exclusive flock on the file without waiting. On Acquired, descriptor stays open for
// the life of the process; the kernel drops the lock when the process ends, however it ends.
LockResult AcquireInstanceLock(const QString& path, int& descriptor);
