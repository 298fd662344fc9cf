// What the history costs an update: the 128 outcome entries of an update of 128 modules written
// into the database, each in its own transaction as the update job writes them, into a file that
// already holds a plant's worth of history. The figure to hold against an update of 128 modules
// (several seconds: the fetches, then 5 s of dally before the last one counts as done).
//   bench_history [google-benchmark flags]
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <string>

#include "history/history_store.h"

namespace {

constexpr int kModules = 128;
constexpr int kEarlierEntries = 20000;

HistoryEntry Outcome(int module) {
    HistoryEntry entry;
    entry.interface = "eth1";
    entry.mac = "02:00:00:00:" + std::to_string(module / 256) + ":" + std::to_string(module % 256);
    entry.address = "10.0.0." + std::to_string(module % 250);
    entry.model = "VM100";
    entry.action = "update";
    entry.before = "1.2.3";
    entry.after = "1.3.0";
    entry.result = "updated";
    entry.imageSha256 = std::string(64, 'a');
    return entry;
}

void OutcomesOfAnUpdate(benchmark::State& state) {
    QTemporaryDir folder;
    CHistoryStore store(
        folder.filePath(QStringLiteral("vemo/history.sqlite")), "vemo-cli", "bench",
        [&state](const QString& reason) { state.SkipWithError(reason.toStdString().c_str()); });
    for (int i = 0; i < kEarlierEntries; ++i) {
        store.Write(Outcome(i));
    }
    for (auto _ : state) {
        for (int module = 0; module < kModules; ++module) {
            store.Write(Outcome(module));
        }
    }
    state.counters["entries/s"] =
        benchmark::Counter(double(state.iterations()) * kModules, benchmark::Counter::kIsRate);
}
BENCHMARK(OutcomesOfAnUpdate)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
