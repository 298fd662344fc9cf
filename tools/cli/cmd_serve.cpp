#include <QEventLoop>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "firmware/requester_filter.h"
#include "firmware/update_job.h"
#include "tools/cli/address_range.h"
#include "tools/cli/command.h"
#include "tools/cli/display_text.h"
#include "tools/cli/number_option.h"
#include "tools/cli/progress_board.h"
#include "tools/cli/quit_on_signal.h"
#include "tools/cli/scan_options.h"
#include "tools/cli/service_session.h"
#include "tools/cli/threaded_service.h"

namespace {

constexpr int kRefreshMs = 1000;
constexpr int kMaxSeconds = 7 * 24 * 3600;

struct ServeArguments {
    QString image;
    std::optional<std::string> expectedSha256;
    CRequesterFilter allowed;  // everyone unless --allow
    int seconds = 0;           // 0: until interrupted
    ServicePortChoice port;
    unsigned threads = 1;
};

// Modules told to update by other means look for the service at its own port: taking another one
// quietly would leave them asking in vain.
const ServicePortChoice kServeDefaultPort{UPDATE_SERVICE_PORT, false};

bool ReadServeArguments(const QStringList& arguments, ServeArguments& out) {
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("image"), QStringLiteral("The firmware image to hand out."),
                      QStringLiteral("FILE")});
    parser.addOption(
        {QStringLiteral("seconds"), QStringLiteral("Stop after N seconds."), QStringLiteral("N")});
    AddExpectSha256Option(parser);
    parser.addOption({QStringLiteral("allow"),
                      QStringLiteral("Answer only requests from this network (repeatable)."),
                      QStringLiteral("CIDR")});
    AddServicePortOption(parser);
    AddThreadsOption(parser);
    if (!ParseCommandLine(parser, "serve", arguments) ||
        !ReadExpectSha256Option(parser, "serve", out.expectedSha256) ||
        !ReadServicePortOption(parser, "serve", kServeDefaultPort, out.port) ||
        !ReadThreadsOption(parser, "serve", out.threads)) {
        return false;
    }
    out.image = parser.value(QStringLiteral("image"));
    if (out.image.isEmpty() || !parser.positionalArguments().isEmpty()) {
        PrintError(QStringLiteral("vemo-cli serve: give --image FILE and nothing else\n"));
        return false;
    }
    for (const QString& range : parser.values(QStringLiteral("allow"))) {
        uint32_t network = 0;
        uint32_t prefix = 0;
        if (!ParseAddressRange(range, network, prefix)) {
            PrintError(QStringLiteral("vemo-cli serve: --allow takes a network like 10.77.0.0/16 "
                                      "or one address, not '%1'\n")
                           .arg(VisibleText(range)));
            return false;
        }
        out.allowed.AllowNetwork(network, prefix);
    }
    return ReadWholeNumberOption(parser, "serve", "seconds", kMaxSeconds, out.seconds);
}

int RunServe(const QStringList& arguments) {
    ServeArguments options;
    if (!ReadServeArguments(arguments, options)) {
        return kExitInvalidInput;
    }
    FirmwareImage_tag image;
    if (!LoadServiceImage(image, options.image, "serve", options.expectedSha256)) {
        return kExitImageUnusable;
    }
    CProgressBoard board(stdout, false);
    CUpdateJob job(&board);  // serves only: it tells no module
    // Modules told by other means fetch from wherever they are: everyone, unless --allow.
    job.SetServeUnlisted(options.allowed.AnswersEveryone());
    job.LimitServiceTo(options.allowed);
    if (!ServeImage(job, std::move(image), "serve", options.port, options.threads)) {
        return kExitNoPort;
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
    job.Finish(UpdateResult::Interrupted);
    board.Refresh();
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        PrintError(QStringLiteral("vemo-cli serve: cannot write the output: %1\n")
                       .arg(QString::fromLocal8Bit(std::strerror(errno))));
        return kExitFailed;
    }
    return quitOnSignal.Caught() ? kExitSignalBase + quitOnSignal.Signal() : kExitOk;
}

}  // namespace

extern const CliCommand kServeCommand = {
    "serve",
    "--image FILE [--expect-sha256 HEX] [--allow CIDR]... [--port N] [--threads N] [--seconds N]",
    "Runs the firmware service alone, for modules told to update by other means.",
    "The service listens on UDP port 55357, where modules told by other means look for it; the\n"
    "first line names the port. Then one line per module at most once a second, and one when\n"
    "it completes (its end reply has gone 5 seconds without a repeat).\n"
    "--image FILE  the firmware image (*.bin)\n"
    "--expect-sha256 HEX\n"
    "              refuse the image unless its file has this SHA-256 (exit 3)\n"
    "--allow CIDR  answer only requests from this network (10.77.0.0/16) or address;\n"
    "              repeatable; without it every request is answered\n"
    "--port N      listen on port N instead; 0: 55357 when free, else any free port\n"
    "--threads N   answer on N threads, each with its own socket on the port (default: the\n"
    "              cores the program may use, up to 4)\n"
    "--seconds N   stop after N seconds (default: run until interrupted)\n"
    "Exit status: 0 the service ran for --seconds; 1 the output could not be written;\n"
    "2 invalid arguments; 3 the image cannot be used or is not the one --expect-sha256\n"
    "names; 5 the port is taken (the program\n"
    "holding it is named when the system tells) or no socket could be opened; 128 + the\n"
    "signal number when stopped by a signal (130 for Ctrl-C).",
    RunServe,
};
