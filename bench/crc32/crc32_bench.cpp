// firmwareCrc32 beside zlib's crc32 on the piece sizes that matter: a whole 1 MiB image (the
// loader checks every section), a 519-byte piece reply (everything after its crc field) and an
// 11-byte piece request (the service checks each). Every case runs 5 times; the summary gives
// min/median/max of the rates in GB/s (10^9 bytes per second) and GiB/s (2^30), and the ratio to
// zlib at the same size.
//   bench_crc32 [google-benchmark flags]
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "firmware/codec/firmware_crc32.h"

namespace {

constexpr size_t kImageBytes = 1 << 20;
constexpr int kRepetitions = 5;

const std::vector<uint8_t>& SampleBytes() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> data(kImageBytes);
        uint32_t seed = 0x9E3779B9;
        for (uint8_t& byte : data) {
            seed = seed * 1664525 + 1013904223;
            byte = static_cast<uint8_t>(seed >> 24);
        }
        return data;
    }();
    return bytes;
}

void BM_FirmwareCrc32(benchmark::State& state) {
    const auto size = static_cast<int64_t>(state.range(0));
    const uint8_t* data = SampleBytes().data();
    for (auto _ : state) {
        benchmark::DoNotOptimize(firmwareCrc32(data, size));
    }
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_ZlibCrc32(benchmark::State& state) {
    const auto size = static_cast<uInt>(state.range(0));
    const uint8_t* data = SampleBytes().data();
    for (auto _ : state) {
        benchmark::DoNotOptimize(crc32(0, data, size));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}

BENCHMARK(BM_FirmwareCrc32)->Arg(kImageBytes)->Arg(519)->Arg(11)->Repetitions(kRepetitions);
BENCHMARK(BM_ZlibCrc32)->Arg(kImageBytes)->Arg(519)->Arg(11)->Repetitions(kRepetitions);

// Keeps the rate of every repetition, by benchmark name ("BM_x/size").
class RateCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto rate = run.counters.find("bytes_per_second");
            if (run.run_type == Run::RT_Iteration && rate != run.counters.end()) {
                rates[run.run_name.function_name + "/" + run.run_name.args].push_back(
                    rate->second.value);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::vector<double>> rates;
};

struct Spread {
    double min, median, max;
};

Spread SpreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

void PrintSummary(const RateCollector& collected) {
    std::printf("\nzlib %s; rates over %d repetitions, min / median / max\n", zlibVersion(),
                kRepetitions);
    std::printf("%-9s | %-28s | %-28s | %-22s\n", "size", "firmwareCrc32 GB/s (10^9 B/s)",
                "zlib crc32 GB/s (10^9 B/s)", "firmwareCrc32 / zlib");
    for (const char* size : {"1048576", "519", "11"}) {
        const auto ours = collected.rates.find(std::string("BM_FirmwareCrc32/") + size);
        const auto zlib = collected.rates.find(std::string("BM_ZlibCrc32/") + size);
        if (ours == collected.rates.end() || zlib == collected.rates.end()) {
            continue;
        }
        const Spread o = SpreadOf(ours->second);
        const Spread z = SpreadOf(zlib->second);
        std::printf(
            "%-9s | %8.2f %8.2f %8.2f  | %8.2f %8.2f %8.2f  | %5.0f %% (GiB/s: %.2f / %.2f)\n",
            size, o.min / 1e9, o.median / 1e9, o.max / 1e9, z.min / 1e9, z.median / 1e9,
            z.max / 1e9, 100 * o.median / z.median, o.median / (1u << 30), z.median / (1u << 30));
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RateCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    PrintSummary(collector);
    return 0;
}
