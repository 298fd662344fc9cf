#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/burst/bare_loop.h"
#include "bench/burst/cli_json_scan.h"
#include "bench/burst/plain_loop.h"
#include "bench/burst/replayer.h"
#include "bench/burst/socket_path_scan.h"
#include "bench/burst/window_scan.h"
#include "bench/spread.h"
#include "protocol/device_sink.h"
#include "protocol/device_table.h"
#include "tools/lab/lab_network.h"

// Burst benchmark: a plant of N modules in a device namespace answers every scan request at once
// (or spread over a second) through a veth link; the program's discovery path in the PC namespace
// must list every one of them. One scan cycle sends three requests, so N modules answer 3 N times.
// Each size runs the main window (offscreen unless a display is set, its own one-second timer)
// and, in the same run, the command line's path (the same sockets into the device table that
// vemo-cli keeps), and prints min/median/max over the runs. A plain select-and-recvfrom loop can
// run the same burst for comparison. --cli-json runs, in the same rounds, vemo-cli scan --json's
// path (the scan session's table and the JSON rows) beside its anchor, a bare loop that receives
// and decodes the burst and keeps nothing.
//
//   burst_bench [--modules 1000,10000,30000,100000] [--runs 3] [--spread-ms 0] [--group]
//               [--no-window] [--plain] [--cli-json]

namespace {

struct BenchOptions {
    std::vector<size_t> modules{1000, 10000, 30000, 100000};
    int runs = 3;
    int spreadMs = 0;
    bool toGroup = false;
    bool window = true;
    bool plain = false;
    bool cliJson = false;
};

bool ParseOptions(int argc, char** argv, BenchOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--modules" && i + 1 < argc) {
            options.modules.clear();
            for (char* item = std::strtok(argv[++i], ","); item; item = std::strtok(nullptr, ",")) {
                options.modules.push_back(std::strtoul(item, nullptr, 10));
            }
        } else if (argument == "--runs" && i + 1 < argc) {
            options.runs = std::atoi(argv[++i]);
        } else if (argument == "--spread-ms" && i + 1 < argc) {
            options.spreadMs = std::atoi(argv[++i]);
        } else if (argument == "--group") {
            options.toGroup = true;
        } else if (argument == "--no-window") {
            options.window = false;
        } else if (argument == "--plain") {
            options.plain = true;
        } else if (argument == "--cli-json") {
            options.cliJson = true;
        } else {
            return false;
        }
    }
    return options.runs >= 1 && options.runs <= 20 && options.spreadMs >= 0 &&
           options.spreadMs <= 5000 && !options.modules.empty();
}

std::unique_ptr<CReplayer> StartPlant(const LabNetwork& lab, size_t modules, int spreadMs,
                                      bool toGroup) {
    CReplayer::Options plant;
    plant.deviceNamespace = lab.DeviceNamespace(1);
    plant.modules = modules;
    plant.spreadMs = spreadMs;
    plant.toGroup = toGroup;
    auto replayer = std::make_unique<CReplayer>(plant);
    if (!replayer->WaitReady()) {
        return nullptr;
    }
    return replayer;
}

// vemo-cli's side of the seam: every record into the device table.
class CliTableSink : public IDeviceSink {
public:
    void AddDevice(const DeviceInfo_tag& device) override {
        const size_t before = table.Count();
        table.AddOrUpdate(device);
        if (table.Count() > before) {
            lastNewRowNs = SteadyNowNs();
        }
    }
    CDeviceTable table;
    int64_t lastNewRowNs = 0;
};

constexpr int kCliTickMs = 1000;  // as vemo-cli and the window tick

BurstResult ScanWithCli(const CReplayer& plant, size_t modules) {
    CliTableSink sink;
    return RunSocketPathScan(
        plant, kCliTickMs, sink,
        {[&] { return sink.table.Count(); }, [&] { return sink.lastNewRowNs; }}, modules);
}

// The JSON scan's first burst beside the bare loop's, in one round on fresh plants.
struct JsonRound {
    BurstResult json;
    BareLoopResult bare;
};

bool RunJsonRound(const LabNetwork& lab, const BenchOptions& options, size_t modules,
                  std::vector<JsonRound>& rounds) {
    JsonRound round;
    auto plant = StartPlant(lab, modules, options.spreadMs, options.toGroup);
    if (!plant) {
        return false;
    }
    round.json = RunCliJsonScan(*plant, kCliTickMs, modules);
    plant = StartPlant(lab, modules, options.spreadMs, false);
    if (!plant) {
        return false;
    }
    round.bare = RunBareLoop(*plant, modules);
    rounds.push_back(round);
    return true;
}

void PrintJsonRounds(const std::vector<JsonRound>& rounds, size_t modules) {
    std::vector<double> json, bare, ratio, decoded, listed;
    for (const JsonRound& round : rounds) {
        json.push_back(round.json.firstBurstCpuUs / static_cast<double>(modules));
        bare.push_back(round.bare.cpuUs /
                       static_cast<double>(std::max<size_t>(round.bare.decoded, 1)));
        ratio.push_back(json.back() / bare.back());
        decoded.push_back(static_cast<double>(round.bare.decoded));
        listed.push_back(static_cast<double>(round.json.foundAfterFirstBurst));
    }
    char a[64], b[64], r[64], d[64], l[64];
    std::printf("  %-28s %-26s %-26s %-20s\n", "", "scan --json", "bare loop", "json/bare");
    std::printf("  %-28s %-26s %-26s %-20s\n", "CPU us per new module",
                FormatSpread(SpreadOf(json), 2, a), FormatSpread(SpreadOf(bare), 2, b),
                FormatSpread(SpreadOf(ratio), 2, r));
    std::printf("  %-28s %-26s %-26s\n", "listed / decoded, 1st burst",
                FormatSpread(SpreadOf(listed), 0, l), FormatSpread(SpreadOf(decoded), 0, d));
}

BurstResult ScanWithWindow(const CReplayer& plant, size_t modules) {
    return RunWindowScan(plant, modules);
}

// One figure over the runs, for both sides and their ratio.
struct Column {
    const char* name;
    double (*of)(const BurstResult&, size_t modules);
    int precision;
    bool ratio;
};

const Column kColumns[] = {
    {"listed after 1st burst",
     [](const BurstResult& r, size_t) { return static_cast<double>(r.foundAfterFirstBurst); }, 0,
     false},
    {"listed after scan",
     [](const BurstResult& r, size_t) { return static_cast<double>(r.foundAfterScan); }, 0, false},
    {"last answer->last row ms",
     [](const BurstResult& r, size_t) { return r.lastAnswerToLastRowMs; }, 1, false},
    {"CPU us per new module",
     [](const BurstResult& r, size_t n) { return r.firstBurstCpuUs / static_cast<double>(n); }, 2,
     true},
    {"CPU us per repeated answer",
     [](const BurstResult& r, size_t n) { return r.repeatCpuUs / static_cast<double>(2 * n); }, 2,
     true},
    {"receive-buffer drops",
     [](const BurstResult& r, size_t) { return static_cast<double>(r.drops); }, 0, false},
    {"loop away ms", [](const BurstResult& r, size_t) { return r.maxStallMs; }, 1, false},
    {"resident MB",
     [](const BurstResult& r, size_t) { return static_cast<double>(r.residentKb) / 1024.0; }, 1,
     false},
};

bool RunSize(const LabNetwork& lab, const BenchOptions& options, size_t modules) {
    std::vector<BurstResult> window;
    std::vector<BurstResult> cli;
    std::vector<double> plain;
    std::vector<JsonRound> jsonRounds;
    for (int run = 0; run < options.runs; ++run) {
        if (options.cliJson && !RunJsonRound(lab, options, modules, jsonRounds)) {
            return false;
        }
        for (const bool intoWindow : {true, false}) {
            if (intoWindow && !options.window) {
                continue;
            }
            auto plant = StartPlant(lab, modules, options.spreadMs, options.toGroup);
            if (!plant) {
                return false;
            }
            (intoWindow ? window : cli)
                .push_back(intoWindow ? ScanWithWindow(*plant, modules)
                                      : ScanWithCli(*plant, modules));
        }
        if (options.plain) {
            auto plant = StartPlant(lab, modules, options.spreadMs, false);
            if (!plant) {
                return false;
            }
            plain.push_back(static_cast<double>(RunPlainLoop(*plant, modules)));
        }
    }
    std::printf("%zu modules, %d runs (min/median/max)\n", modules, options.runs);
    std::printf("  %-28s %-26s %-26s %-20s\n", "", "window", "command line", "window/cli");
    for (const Column& column : kColumns) {
        std::vector<double> w, c, ratio;
        for (size_t i = 0; i < cli.size(); ++i) {
            c.push_back(column.of(cli[i], modules));
            if (i < window.size()) {
                w.push_back(column.of(window[i], modules));
                ratio.push_back(w.back() / c.back());
            }
        }
        char a[64], b[64], r[64];
        std::printf("  %-28s %-26s %-26s %-20s\n", column.name,
                    window.empty() ? "-" : FormatSpread(SpreadOf(w), column.precision, a),
                    FormatSpread(SpreadOf(c), column.precision, b),
                    column.ratio && !window.empty() ? FormatSpread(SpreadOf(ratio), 2, r) : "");
    }
    if (options.cliJson) {
        PrintJsonRounds(jsonRounds, modules);
    }
    if (options.plain) {
        char p[64];
        std::printf("  %-28s %s\n", "plain loop caught", FormatSpread(SpreadOf(plain), 0, p));
    }
    std::fflush(stdout);
    return true;
}

}  // namespace
int main(int argc, char** argv) {
    BenchOptions options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: burst_bench [--modules 1000,10000,30000,100000] [--runs 3] "
                     "[--spread-ms 0] [--group] [--no-window] [--plain] [--cli-json]\n");
        return 2;
    }
    if (::geteuid() != 0) {
        std::fprintf(stderr,
                     "burst_bench needs root: it builds a pair of network namespaces "
                     "joined by a veth link\n");
        return 2;
    }
    const std::string unavailable = LabNetwork::UnavailableReason();
    if (!unavailable.empty()) {
        std::fprintf(stderr, "burst_bench: %s\n", unavailable.c_str());
        return 2;
    }
    if (options.window && qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    std::unique_ptr<QCoreApplication> app = options.window
                                                ? std::make_unique<QApplication>(argc, argv)
                                                : std::make_unique<QCoreApplication>(argc, argv);
    LabNetwork lab(1);
    NamespaceScope pc(lab.PcNamespace());
    if (!lab.Up() || !pc.Entered()) {
        std::fprintf(stderr, "burst_bench: could not build the lab\n");
        return 1;
    }
    std::printf("replies %s, %s; one scan = 10 ticks of 1000 ms, 3 requests; %ld cores online\n",
                options.toGroup ? "to the group" : "to the sender",
                options.spreadMs ? "spread" : "at once", sysconf(_SC_NPROCESSORS_ONLN));
    for (const size_t modules : options.modules) {
        if (!RunSize(lab, options, modules)) {
            std::fprintf(stderr, "burst_bench: the plant did not start\n");
            return 1;
        }
    }
    return 0;
}
