#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/burst/plain_loop.h"
#include "bench/burst/replayer.h"
#include "bench/burst/socket_path_scan.h"
#include "bench/burst/window_scan.h"
#include "tests/e2e/flood/device_list_sink.h"
#include "tools/lab/lab_network.h"

// Burst benchmark: a plant of N modules in a device namespace answers every scan request at once
// (or spread over a second) through a veth link; the program's discovery path in the PC namespace
// must list every one of them after one scan. A plain select-and-recvfrom loop runs the same burst
// for comparison.
//
//   burst_bench [--modules 500,2000,10000] [--tick-ms 1000] [--group] [--window]
//
// --window runs the bursts into the real main window (offscreen unless a display is set) in place
// of a counting sink; its timer ticks once a second, so --tick-ms does not apply to it.

namespace {

struct BenchOptions {
    std::vector<size_t> modules{500, 2000, 10000};
    int tickMs = 1000;
    bool toGroup = false;
    bool window = false;
};

bool ParseOptions(int argc, char** argv, BenchOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--modules" && i + 1 < argc) {
            options.modules.clear();
            for (char* item = std::strtok(argv[++i], ","); item; item = std::strtok(nullptr, ",")) {
                options.modules.push_back(std::strtoul(item, nullptr, 10));
            }
        } else if (argument == "--tick-ms" && i + 1 < argc) {
            options.tickMs = std::atoi(argv[++i]);
        } else if (argument == "--group") {
            options.toGroup = true;
        } else if (argument == "--window") {
            options.window = true;
        } else {
            return false;
        }
    }
    return options.tickMs >= 50 && options.tickMs <= 5000 && !options.modules.empty();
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

BurstResult ScanWithCountingSink(const CReplayer& plant, const BenchOptions& options) {
    DeviceListSink sink;
    return RunSocketPathScan(plant, options.tickMs,
                             {[&] { return sink.rows.size(); }, [&] { return sink.lastNewRowNs; }});
}

BurstResult ScanWithWindow(const CReplayer& plant) {
    return RunWindowScan(plant);
}

void PrintHeader() {
    std::printf("%-8s %7s | %-22s %-14s | %-10s | %9s %9s %8s\n", "answers", "modules",
                "found after 1st burst", "after scan", "plain loop", "last->row", "stall", "RSS");
}

bool RunScenario(const LabNetwork& lab, const BenchOptions& options, size_t modules, int spreadMs) {
    BurstResult result;
    {
        auto plant = StartPlant(lab, modules, spreadMs, options.toGroup);
        if (!plant) {
            return false;
        }
        result = options.window ? ScanWithWindow(*plant) : ScanWithCountingSink(*plant, options);
    }
    size_t plain = 0;
    {
        auto plant = StartPlant(lab, modules, spreadMs, false);
        if (!plant) {
            return false;
        }
        plain = RunPlainLoop(*plant, modules);
    }
    std::printf("%-8s %7zu | %7zu/%-14zu %7zu/%-6zu | %4zu/%-5zu | %7.1fms %7.1fms %5.1fMB\n",
                spreadMs ? "spread" : "at once", modules, result.foundAfterFirstBurst, modules,
                result.foundAfterScan, modules, plain, modules, result.lastAnswerToLastRowMs,
                result.maxStallMs, static_cast<double>(result.residentKb) / 1024.0);
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    BenchOptions options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: burst_bench [--modules 500,2000,10000] [--tick-ms 1000] "
                     "[--group]\n");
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
    std::printf("replies %s; into %s; one scan = 10 ticks of %d ms\n",
                options.toGroup ? "to the group" : "to the sender",
                options.window ? "the main window" : "a counting sink",
                options.window ? 1000 : options.tickMs);
    PrintHeader();
    for (const int spreadMs : {0, 1000}) {
        for (const size_t modules : options.modules) {
            if (!RunScenario(lab, options, modules, spreadMs)) {
                std::fprintf(stderr, "burst_bench: the plant did not start\n");
                return 1;
            }
        }
    }
    return 0;
}
