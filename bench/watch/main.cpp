// The watch's cost: its metrics written after a cycle (10,000 and 100,000 modules, no network),
// then vemo-cli watch itself over a replayed plant of 100,000 modules in a lab of its own, its
// CPU over whole cycles at the default interval.
//   sudo build/bench/watch/watch_bench [runs] [cycles] [modules]
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/spread.h"
#include "bench/watch/metrics_cost.h"
#include "bench/watch/watch_cpu.h"
#include "tools/lab/lab_network.h"

namespace {

constexpr int kDefaultInterval = 30;  // vemo-cli watch's own default
constexpr double kMetricsGoalMs = 50;
constexpr double kCpuGoalPercent = 5;

void MeasureAllMetrics(int runs) {
    char folder[] = "/tmp/vemo-watch-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::fprintf(stderr, "watch_bench: no work folder\n");
        return;
    }
    std::printf("metrics after a cycle, %d runs (min/median/max):\n", runs);
    for (const size_t modules : {size_t{10000}, size_t{100000}}) {
        std::vector<double> text, write, both;
        size_t bytes = 0;
        for (int run = 0; run < runs; ++run) {
            const MetricsCost cost = MeasureMetrics(modules, folder);
            text.push_back(cost.textMs);
            write.push_back(cost.writeMs);
            both.push_back(cost.textMs + cost.writeMs);
            bytes = cost.bytes;
        }
        char a[64], b[64], c[64];
        std::printf("  %6zu modules: text %s ms, file %s ms, both %s ms (%zu bytes)%s\n", modules,
                    FormatSpread(SpreadOf(text), 1, a), FormatSpread(SpreadOf(write), 1, b),
                    FormatSpread(SpreadOf(both), 1, c), bytes,
                    modules == 10000
                        ? (SpreadOf(both).max <= kMetricsGoalMs ? "; goal at most 50 ms: met"
                                                                : "; goal at most 50 ms: missed")
                        : "");
    }
    std::remove((std::string(folder) + "/vemo.prom").c_str());
    rmdir(folder);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 20) : 3;
    const int cycles = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 20) : 2;
    const size_t modules = argc > 3 ? std::clamp<size_t>(std::atol(argv[3]), 1, 200000) : 100000;
    MeasureAllMetrics(std::max(runs, 5));
    std::fflush(stdout);

    const std::string unavailable = LabNetwork::UnavailableReason();
    if (!unavailable.empty()) {
        std::fprintf(stderr, "watch_bench: no lab (%s): the watch's CPU is not measured\n",
                     unavailable.c_str());
        return 1;
    }
    std::vector<double> whole, between, scan, betweenPercent;
    for (int run = 1; run <= runs; ++run) {
        LabNetwork lab(1);
        NamespaceScope pc(lab.PcNamespace());
        if (!lab.Up() || !pc.Entered()) {
            std::fprintf(stderr, "watch_bench: the lab did not come up\n");
            return 1;
        }
        const WatchCpu cpu = MeasureWatchCpu(lab, modules, cycles, kDefaultInterval);
        if (!cpu.ok) {
            std::fprintf(stderr, "watch_bench: %s\n", cpu.problem.c_str());
            return 1;
        }
        std::printf(
            "run %d: %d cycles of %.1f s; CPU per cycle %.2f s in the scan, %.3f s after it "
            "(%.2f %% of a core there); %.2f %% of a core over the cycles; %s\n",
            run, cpu.cycles, cpu.cycleSeconds, cpu.scanCpuSeconds, cpu.betweenCpuSeconds,
            cpu.betweenPercent, cpu.percentOfCore, cpu.modulesLine.c_str());
        std::fflush(stdout);
        whole.push_back(cpu.percentOfCore);
        between.push_back(cpu.betweenCpuSeconds);
        scan.push_back(cpu.scanCpuSeconds);
        betweenPercent.push_back(cpu.betweenPercent);
    }
    char a[64], b[64], c[64], d[64];
    std::printf(
        "vemo-cli watch, %zu modules, --interval %d, %d runs (min/median/max):\n"
        "  CPU per cycle in the scan %s s, after it %s s (%s %% of a core there)\n"
        "  %% of a core over whole cycles %s; goal at most %.0f %%: %s\n",
        modules, kDefaultInterval, runs, FormatSpread(SpreadOf(scan), 2, a),
        FormatSpread(SpreadOf(between), 3, b), FormatSpread(SpreadOf(betweenPercent), 2, c),
        FormatSpread(SpreadOf(whole), 2, d), kCpuGoalPercent,
        SpreadOf(whole).max <= kCpuGoalPercent ? "met" : "missed");
    return 0;
}
