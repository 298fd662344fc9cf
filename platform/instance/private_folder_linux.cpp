#include "platform/instance/private_folder_linux.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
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

// Parents that are missing are made for this user alone too, whatever the umask: a state or
// cache folder made on the way is as private as the folder in it.
bool MakeMissingParents(const QByteArray& path) {
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1)) {
        if (mkdir(path.left(slash).constData(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return true;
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
        // Another program may make it between the two tries; the check below judges it then.
        if (!MakeMissingParents(native) ||
            (mkdir(native.constData(), 0700) != 0 && errno != EEXIST)) {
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
