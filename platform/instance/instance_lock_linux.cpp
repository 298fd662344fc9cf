#include "platform/instance/instance_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "platform/instance/private_folder_linux.h"

namespace {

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
