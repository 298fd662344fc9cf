#pragma once

#include <QByteArray>
#include <QString>

// The folder of the single-copy lock and socket: runtimeDir when given, else home/.cache/vemo
// made private. Empty when that folder is unsafe: not a directory of the user's own, writable by
// others, or a symbolic link.
QString InstanceDirectory(const QByteArray& runtimeDir, const QString& home);

// Creates the folder 0700 if it is missing (missing parents 0700 too), then checks it: a real
// directory, owned by this user, that nobody else may write. False when it is not.
bool EnsurePrivateDirectory(const QString& path);

// The display as part of a file name ("x11-_0", "wayland-wayland-0"; "no-display" without one).
QString DisplayKey(const QByteArray& x11Display, const QByteArray& waylandDisplay);
