#include "platform/instance/instance_lock_linux.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace {

QString FileNamePart(const QByteArray& text) {
    QString part;
    for (const char c : text) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                           (c >= 'a' && c <= 'z') || c == '.' || c == '-';
        part += plain ? QLatin1Char(c) : QLatin1Char('_');
    }
    return part;
}

QString UserHome() {
    // The account's own home, not $HOME, which sudo may leave pointing at the caller's.
    const passwd* account = getpwuid(getuid());
    return account != nullptr && account->pw_dir != nullptr ? QFile::decodeName(account->pw_dir)
                                                            : QString();
}

QString InstanceFileName(const QString& title, const QString& suffix) {
    const QString folder = InstanceDirectory(qgetenv("XDG_RUNTIME_DIR"), UserHome());
    if (folder.isEmpty()) {
        return {};
    }
    const QString display = DisplayKey(qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"));
    return folder + QLatin1Char('/') + title + QLatin1Char('-') + display + suffix;
}

}  // namespace

QString DisplayKey(const QByteArray& x11Display, const QByteArray& waylandDisplay) {
    if (!waylandDisplay.isEmpty()) {
        return QStringLiteral("wayland-") + FileNamePart(waylandDisplay);
    }
    if (!x11Display.isEmpty()) {
        return QStringLiteral("x11-") + FileNamePart(x11Display);
    }
    return QStringLiteral("no-display");
}

bool EnsurePrivateDirectory(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (mkdir(native.constData(), 0700) != 0 && errno == ENOENT) {
        const QString parent = QFileInfo(path).path();
        if (!QDir().mkpath(parent) || mkdir(native.constData(), 0700) != 0) {
            return false;
        }
    }
    struct stat status {};
    if (lstat(native.constData(), &status) != 0) {
        return false;
    }
    return S_ISDIR(status.st_mode) && status.st_uid == getuid() && (status.st_mode & 0022) == 0;
}

QString InstanceDirectory(const QByteArray& runtimeDir, const QString& home) {
    if (!runtimeDir.isEmpty()) {
        return QFile::decodeName(runtimeDir);
    }
    if (home.isEmpty()) {
        return {};
    }
    const QString folder = home + QStringLiteral("/.cache/vemo");
    return EnsurePrivateDirectory(folder) ? folder : QString();
}

QString InstanceLockPath(const QString& title) {
    return InstanceFileName(title, QStringLiteral(".lock"));
}

QString InstanceSocketPath(const QString& title) {
    return InstanceFileName(title, QStringLiteral(".socket"));
}

LockResult AcquireInstanceLock(const QString& path, int& descriptor) {
    if (path.isEmpty()) {
        return LockResult::Failed;
    }
    // No symbolic links: a link planted in the folder must not redirect the lock.
    const int fd =
        open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return LockResult::Failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        return held ? LockResult::HeldByAnotherCopy : LockResult::Failed;
    }
    descriptor = fd;
    return LockResult::Acquired;
}
