#include "tools/cli/image_problem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "firmware/codec/firmware_image.h"
#include "tools/cli/display_text.h"

namespace {

QString SystemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

QString ImageProblem(const QString& path, bool opened) {
    const QString shown = QStringLiteral("'%1'").arg(VisibleText(path));
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return QStringLiteral("cannot open %1: %2").arg(shown, SystemText(errno));
    }
    struct stat status {};
    const bool stated = fstat(fd, &status) == 0;
    const int statError = errno;
    close(fd);
    if (!stated) {
        return QStringLiteral("cannot read %1: %2").arg(shown, SystemText(statError));
    }
    if (S_ISDIR(status.st_mode)) {
        return QStringLiteral("cannot open %1: %2").arg(shown, SystemText(EISDIR));
    }
    if (S_ISREG(status.st_mode) && (status.st_size < static_cast<off_t>(kImageMinSize) ||
                                    status.st_size > static_cast<off_t>(kImageMaxSize))) {
        return QStringLiteral("%1 has %2 bytes; a firmware image has %3 to %4")
            .arg(shown)
            .arg(status.st_size)
            .arg(kImageMinSize)
            .arg(kImageMaxSize);
    }
    if (!opened) {
        return QStringLiteral("cannot read %1").arg(shown);
    }
    return QStringLiteral(
               "%1 is not a usable firmware image: a section is cut short, fails its "
               "CRC, or one it needs is missing (the description stops at the fault)")
        .arg(shown);
}
