#include <unistd.h>

#include <QEventLoop>
#include <QTimer>
#include <cstdio>

#include "firmware/update_offer.h"
#include "protocol/codec/device_info_text.h"
#include "protocol/device_socket.h"
#include "protocol/device_socket_list.h"
#include "state/shared_pointers.h"
#include "tools/cli/command.h"
#include "tools/cli/progress_board.h"
#include "tools/cli/quit_on_signal.h"
#include "tools/cli/scan_options.h"
#include "tools/cli/scan_session.h"
#include "tools/cli/service_session.h"
#include "tools/cli/update_targets.h"

namespace {

constexpr int kTerminalRefreshMs = 250;
constexpr int kPlainRefreshMs = 1000;
constexpr int kDefaultTimeoutSeconds = 300;
constexpr int kMaxTimeoutSeconds = 24 * 3600;

struct UpdateArguments {
    QString image;
    bool all = false;
    std::array<uint8_t, 6> mac{};
    int timeoutSeconds = kDefaultTimeoutSeconds;
    ScanOptions scan;
};

bool ReadTimeout(const QCommandLineParser& parser, int& out) {
    if (!parser.isSet(QStringLiteral("timeout"))) {
        return true;
    }
    bool ok = false;
    out = parser.value(QStringLiteral("timeout")).toInt(&ok);
    if (!ok || out < 1 || out > kMaxTimeoutSeconds) {
        PrintError(QStringLiteral("vemo-cli update: --timeout takes a whole number from 1 to %1\n")
                       .arg(kMaxTimeoutSeconds));
        return false;
    }
    return true;
}

bool ReadUpdateArguments(const QStringList& arguments, UpdateArguments& out) {
    QCommandLineParser parser;
    AddScanOptions(parser);
    parser.addOption({QStringLiteral("image"), QStringLiteral("The firmware image to hand out."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("all"), QStringLiteral("Update every module.")});
    parser.addOption(
        {QStringLiteral("mac"), QStringLiteral("Update this module."), QStringLiteral("MAC")});
    parser.addOption({QStringLiteral("timeout"), QStringLiteral("Give up after S seconds."),
                      QStringLiteral("S")});
    if (!ParseCommandLine(parser, "update", arguments) || !ReadScanOptions(parser, out.scan) ||
        !ReadTimeout(parser, out.timeoutSeconds)) {
        return false;
    }
    out.image = parser.value(QStringLiteral("image"));
    out.all = parser.isSet(QStringLiteral("all"));
    const bool one = parser.isSet(QStringLiteral("mac"));
    if (out.image.isEmpty() || out.all == one || !parser.positionalArguments().isEmpty()) {
        PrintError(
            QStringLiteral("vemo-cli update: give --image FILE and either --all or --mac "
                           "MAC\n"));
        return false;
    }
    if (one && !ParseMac(parser.value(QStringLiteral("mac")).toStdString(), out.mac)) {
        PrintError(QStringLiteral("vemo-cli update: '%1' is not a MAC address like "
                                  "00:1A:2B:3C:4D:5E\n")
                       .arg(parser.value(QStringLiteral("mac"))));
        return false;
    }
    return true;
}

// The modules to update as the scan found them; for --mac, the first record of that MAC, whose
// socket is the one the command goes out through.
std::vector<DeviceInfo_tag> ChooseTargets(const CScanSession& session,
                                          const UpdateArguments& options) {
    const std::vector<DeviceInfo_tag> found = OnePerMac(session.Devices().Records());
    if (options.all) {
        return found;
    }
    for (const DeviceInfo_tag& device : found) {
        if (device.mac == options.mac) {
            return {device};
        }
    }
    return {};
}

void SendUpdates(const std::vector<DeviceInfo_tag>& targets, bool all) {
    if (!all) {
        if (const auto port = RunningServicePort()) {
            targets.front().socket->SendUpdate(targets.front(), *port);
        }
        return;
    }
    if (const auto offer = RunningImageOffer()) {
        g_pDeviceSockets->SendUpdateAll(offer->servicePort, offer->version, offer->applicableModel);
    }
}

// Feeds each progress report to the board and to the targets, and ends the wait once every
// target has finished.
class CUpdateWatch : public IServiceStatusSink {
public:
    CUpdateWatch(CProgressBoard& board, CUpdateTargets& targets, QEventLoop& loop)
        : m_board(board), m_targets(targets), m_loop(loop) {}

    void ShowServiceStatus(std::string_view utf8Line) override {
        m_board.ShowServiceStatus(utf8Line);
    }
    void OnDeviceProgress(uint32_t ip, uint16_t port, uint32_t percent) override {
        m_board.OnDeviceProgress(ip, port, percent);
        m_targets.OnProgress(ip, port, percent);
        if (m_targets.AllFinished()) {
            m_loop.quit();
        }
    }

private:
    CProgressBoard& m_board;
    CUpdateTargets& m_targets;
    QEventLoop& m_loop;
};

// `when` says how the wait ended: "after 300 s", "when interrupted".
int ReportOutcome(const CUpdateTargets& targets, const QString& when) {
    if (targets.AllFinished()) {
        PrintOut(QStringLiteral("all %1 module(s) finished\n").arg(targets.Count()));
        return kExitOk;
    }
    QString names;
    for (const std::string& name : targets.Unfinished()) {
        names += QStringLiteral("  %1\n").arg(QString::fromStdString(name));
    }
    QString unnamed;
    if (targets.UnnamedFinishers() > 0) {
        unnamed = QStringLiteral(
                      "(%1 module(s) that finished fetched from an address no module "
                      "reported, so cannot be named; they are among these)\n")
                      .arg(targets.UnnamedFinishers());
    }
    PrintError(QStringLiteral("vemo-cli update: not finished %1:\n%2%3").arg(when, names, unnamed));
    return kExitFailed;
}

int RunUpdate(const QStringList& arguments) {
    UpdateArguments options;
    if (!ReadUpdateArguments(arguments, options)) {
        return kExitInvalidInput;
    }
    CLoadedImage image;  // before the scan, so that a bad file is said at once
    if (!LoadServiceImage(image, options.image, "update")) {
        return kExitFailed;
    }
    CScanSession session;
    if (!OpenAndScan(session, options.scan, "update")) {
        return kExitInvalidInput;
    }
    const std::vector<DeviceInfo_tag> chosen = ChooseTargets(session, options);
    CUpdateTargets targets(chosen);
    if (targets.Count() == 0) {
        PrintError(options.all ? QStringLiteral("vemo-cli update: no module answered the scan\n")
                               : QStringLiteral("vemo-cli update: module %1 did not answer the "
                                                "scan\n")
                                     .arg(QString::fromStdString(FormatMac(options.mac))));
        return kExitFailed;
    }
    PrintOut(QStringLiteral("%1 module(s) to update\n").arg(targets.Count()));

    const bool terminal = isatty(fileno(stdout));
    CProgressBoard board(stdout, terminal, [&targets](uint32_t ip, uint16_t port) {
        const DeviceInfo_tag* target = targets.TargetAt(ip);
        return target ? FormatMac(target->mac) + " " + FormatIp(ip) : RequesterText(ip, port);
    });
    QEventLoop loop;
    CUpdateWatch watch(board, targets, loop);
    CServiceSession service(watch);
    if (!service.Start("update")) {
        return kExitFailed;
    }
    SendUpdates(chosen, options.all);

    CQuitOnSignal quitOnSignal(loop);
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, &loop, [&board] { board.Refresh(); });
    refresh.start(terminal ? kTerminalRefreshMs : kPlainRefreshMs);
    QTimer::singleShot(options.timeoutSeconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    board.Refresh();
    return ReportOutcome(targets, quitOnSignal.Caught()
                                      ? QStringLiteral("when interrupted")
                                      : QStringLiteral("after %1 s").arg(options.timeoutSeconds));
}

}  // namespace

extern const CliCommand kUpdateCommand = {
    "update",
    "--image FILE (--all | --mac MAC) [--timeout S] [--seconds N] [--interface NAME]",
    "Scans, starts the firmware service and tells the modules to update; waits for them.",
    "--all goes out through every interface's socket; --mac through the socket of the\n"
    "interface the module answered on. The targets are the modules the scan found.\n"
    "--image FILE     the firmware image (*.bin)\n"
    "--timeout S      give up after S seconds (default 300)\n"
    "--seconds N      ticks of the scan cycle first (1 s each; default 10)\n"
    "--interface NAME scan and update only on this interface\n"
    "On a terminal one progress line per module is redrawn in place; otherwise one line per\n"
    "module at most once a second, and one when it completes.\n"
    "Exit status: 0 when every target asked past the end of the firmware; 1 when the time ran\n"
    "out (the modules that did not finish are named on standard error), no target answered\n"
    "the scan, the image is bad or the service did not start; 2 on invalid arguments.",
    RunUpdate,
};
