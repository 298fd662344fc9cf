/*
 * Finds the reason for a failed load by probing the file again: directory, open, size, then first
 * bytes. The first check that fails picks the message, so their order decides what the user reads.
 * A file that passes them all is reported as damaged inside.
 */
#include "tools/cli/image_problem.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "common/little_endian.h"
#include "firmware/codec/firmware_image.h"
#include "tools/cli/display_text.h"

namespace {

QString SystemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

QString ImageProblem(const QString& path, bool opened) {
    const QString shown = QStringLiteral("'%1'").arg(VisibleText(path));
    const QByteArray name = QFile::encodeName(path);
    const std::filesystem::path fsPath(name.constData());
    std::error_code error;
    // On Linux fopen can open a directory for reading, so this test has to come before it.
    if (std::filesystem::is_directory(fsPath, error)) {
        return QStringLiteral("cannot open %1: %2").arg(shown, SystemText(EISDIR));
    }
    errno = 0;
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(name.constData(), "rb"));
    if (!file) {
        return QStringLiteral("cannot open %1: %2")
            .arg(shown, SystemText(errno != 0 ? errno : EIO));
    }
    const auto size = std::filesystem::file_size(fsPath, error);
    // Both limits are themselves valid sizes. If the size cannot be read, error is set and the
    // range test is skipped.
    if (!error && (size < kImageMinSize || size > kImageMaxSize)) {
        return QStringLiteral("%1 has %2 bytes; a firmware image has %3 to %4")
            .arg(shown)
            .arg(size)
            .arg(kImageMinSize)
            .arg(kImageMaxSize);
    }
    if (!opened) {
        return QStringLiteral("cannot read %1").arg(shown);
    }
    uint8_t mark[4] = {};
    // A file too short to hold the mark counts as one without it.
    if (std::fread(mark, 1, sizeof mark, file.get()) != sizeof mark ||
        ReadLe32(mark) != kImageMagic) {
        return QStringLiteral("%1 is not a firmware image: it does not start with the image mark")
            .arg(shown);
    }
    return QStringLiteral(
               "%1 is not a usable firmware image: a section is cut short, fails its "
               "CRC, or one it needs is missing (the description stops at the fault)")
        .arg(shown);
}
