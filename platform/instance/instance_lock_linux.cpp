#include "platform/instance/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

namespace {
QString RuntimeFileName(const QString& title, const QString& suffix) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        return QFile::decodeName(runtime) + QLatin1Char('/') + title + suffix;
    }
    return QStringLiteral("/tmp/%1-%2%3").arg(title).arg(getuid()).arg(suffix);
}
}  // namespace

QString InstanceLockPath(const QString& title) {
    return RuntimeFileName(title, QStringLiteral(".lock"));
}

QString InstanceSocketPath(const QString& title) {
    return RuntimeFileName(title, QStringLiteral(".socket"));
}

LockResult AcquireInstanceLock(const QString& path, int& descriptor) {
    // No symbolic links: in a shared /tmp another user could plant one.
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
