#pragma once

#include <QByteArray>
#include <QString>

// The single-copy lock and the activation socket of one user on one display. They live in the
// user's runtime directory, else in ~/.cache/vemo, which only the user may write; their names
// carry the display, so that a copy on another display starts on its own.
QString InstanceLockPath(const QString& title);
QString InstanceSocketPath(const QString& title);

// The folder for them: runtimeDir when given, else home/.cache/vemo made private. Empty when
// that folder is unsafe: not a directory of the user's own, writable by others, or a symbolic
// link.
QString InstanceDirectory(const QByteArray& runtimeDir, const QString& home);

// Creates the folder 0700 if it is missing (its parents as needed), then checks it: a real
// directory, owned by this user, that nobody else may write. False when it is not.
bool EnsurePrivateDirectory(const QString& path);

// The display as part of a file name ("x11-_0", "wayland-wayland-0"; "no-display" without one).
QString DisplayKey(const QByteArray& x11Display, const QByteArray& waylandDisplay);

enum class LockResult { Acquired, HeldByAnotherCopy, Failed };

// Takes an exclusive flock on the file without waiting. On Acquired, descriptor stays open for
// the life of the process; the kernel drops the lock when the process ends, however it ends.
LockResult AcquireInstanceLock(const QString& path, int& descriptor);
