#include <QFile>
#include <cstdio>

#include "firmware/codec/image_digest.h"
#include "tools/cli/checked_output.h"
#include "tools/cli/command.h"
#include "tools/cli/image_problem.h"
#include "tools/cli/loaded_image.h"
#include "tools/cli/scan_options.h"

namespace {

int RunImage(const QStringList& arguments) {
    QCommandLineParser parser;
    if (!ParseCommandLine(parser, "image", arguments)) {
        return kExitInvalidInput;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 2 || positional.first() != QLatin1String("info")) {
        PrintError(
            QStringLiteral("vemo-cli image: give info and one image file, as in vemo-cli "
                           "image info firmware.bin\n"));
        return kExitInvalidInput;
    }
    const QString& path = positional[1];
    FirmwareImage_tag image;
    std::string info;
    const bool loaded = LoadImageFile(QFile::encodeName(path).toStdString(), image, info);
    CCheckedOutput out(stdout);
    out.Write(QString::fromStdString(info));
    if (loaded) {
        out.Write(QStringLiteral("SHA-256: %1\n").arg(QString::fromStdString(ImageSha256(image))));
    }
    QString reason;
    if (!out.Finish(reason)) {
        PrintError(QStringLiteral("vemo-cli image: cannot write the output: %1\n").arg(reason));
        return kExitFailed;
    }
    if (!loaded) {
        PrintError(QStringLiteral("vemo-cli image: %1\n").arg(ImageProblem(path, !info.empty())));
        return kExitImageUnusable;
    }
    return kExitOk;
}

}  // namespace

extern const CliCommand kImageCommand = {
    "image",
    "info FILE",
    "Checks a firmware image file and prints its description.",
    "The description is the one the update dialog shows, as UTF-8, then for a good image the\n"
    "line 'SHA-256: ' and the 64 hexadecimal digits of the file's SHA-256 (what --expect-sha256\n"
    "of update and serve compares with).\n"
    "For a bad image the description holds the lines read before the fault, then the error\n"
    "line; standard error says what is wrong.\n"
    "Exit status: 0 a good image; 1 the output could not be written; 2 invalid arguments;\n"
    "3 the image cannot be used (the system's reason when the file cannot be opened).",
    RunImage,
};
