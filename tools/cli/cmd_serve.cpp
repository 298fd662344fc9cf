#include <QEventLoop>
#include <QTimer>
#include <cstdio>

#include "tools/cli/command.h"
#include "tools/cli/progress_board.h"
#include "tools/cli/quit_on_signal.h"
#include "tools/cli/scan_options.h"
#include "tools/cli/service_session.h"

namespace {

constexpr int kRefreshMs = 1000;
constexpr int kMaxSeconds = 7 * 24 * 3600;

struct ServeArguments {
    QString image;
    int seconds = 0;  // 0: until interrupted
};

bool ReadServeArguments(const QStringList& arguments, ServeArguments& out) {
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("image"), QStringLiteral("The firmware image to hand out."),
                      QStringLiteral("FILE")});
    parser.addOption(
        {QStringLiteral("seconds"), QStringLiteral("Stop after N seconds."), QStringLiteral("N")});
    if (!ParseCommandLine(parser, "serve", arguments)) {
        return false;
    }
    out.image = parser.value(QStringLiteral("image"));
    if (out.image.isEmpty() || !parser.positionalArguments().isEmpty()) {
        PrintError(QStringLiteral("vemo-cli serve: give --image FILE and nothing else\n"));
        return false;
    }
    if (parser.isSet(QStringLiteral("seconds"))) {
        bool ok = false;
        out.seconds = parser.value(QStringLiteral("seconds")).toInt(&ok);
        if (!ok || out.seconds < 1 || out.seconds > kMaxSeconds) {
            PrintError(
                QStringLiteral("vemo-cli serve: --seconds takes a whole number from 1 to %1\n")
                    .arg(kMaxSeconds));
            return false;
        }
    }
    return true;
}

int RunServe(const QStringList& arguments) {
    ServeArguments options;
    if (!ReadServeArguments(arguments, options)) {
        return kExitInvalidInput;
    }
    CLoadedImage image;
    if (!LoadServiceImage(image, options.image, "serve")) {
        return kExitFailed;
    }
    CProgressBoard board(stdout, false);
    CServiceSession service(board);
    if (!service.Start("serve")) {
        return kExitFailed;
    }
    QEventLoop loop;
    CQuitOnSignal quitOnSignal(loop);
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, &loop, [&board] { board.Refresh(); });
    refresh.start(kRefreshMs);
    if (options.seconds > 0) {
        QTimer::singleShot(options.seconds * 1000, &loop, &QEventLoop::quit);
    }
    loop.exec();
    board.Refresh();
    return kExitOk;
}

}  // namespace

extern const CliCommand kServeCommand = {
    "serve",
    "--image FILE [--seconds N]",
    "Runs the firmware service alone, for modules told to update by other means.",
    "The service listens on UDP port 55357, or on a port the system picks when that one is\n"
    "taken; the first line names it. Then one line per module at most once a second, and one\n"
    "when it completes (it asked past the end of the firmware).\n"
    "--image FILE  the firmware image (*.bin)\n"
    "--seconds N   stop after N seconds (default: run until interrupted)\n"
    "Exit status: 0 when the service ran, 1 for a bad image or a failed start, 2 on invalid\n"
    "arguments.",
    RunServe,
};
