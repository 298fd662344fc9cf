#include <QFile>
#include <cstdio>

#include "tools/cli/command.h"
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
        PrintError(QStringLiteral("vemo-cli image: give info and one image file\n"));
        return kExitInvalidInput;
    }
    const QString& path = positional[1];
    CLoadedImage image;
    std::string info;
    const bool loaded = image.Load(QFile::encodeName(path).toStdString(), info);
    std::fputs(info.c_str(), stdout);
    std::fflush(stdout);
    if (!loaded && info.empty()) {
        PrintError(QStringLiteral("vemo-cli image: cannot open '%1'\n").arg(path));
    }
    return loaded ? kExitOk : kExitFailed;
}

}  // namespace

extern const CliCommand kImageCommand = {
    "image",
    "info FILE",
    "Checks a firmware image file and prints its description.",
    "The description is the one the update dialog shows, as UTF-8.\n"
    "Exit status: 0 for a good image; 1 for a bad one (the lines read before the fault, then\n"
    "the error line) or a file that cannot be opened; 2 on invalid arguments.",
    RunImage,
};
