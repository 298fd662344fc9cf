// Planning a plant: a file of N rows read and planned against a scan of N modules, one in ten
// rows changed. The goal is at most 50 ms for 10,000 against 10,000; reading the file is timed
// apart from planning, and the two together.
//   build/bench/plant/bench_plant

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/csv/csv_cell.h"
#include "protocol/codec/device_info_text.h"
#include "protocol/plant/plant_file.h"
#include "protocol/plant/plant_plan.h"

namespace {

uint32_t NetworkOrder(uint32_t hostOrder) {
    const uint8_t bytes[4] = {
        static_cast<uint8_t>(hostOrder >> 24), static_cast<uint8_t>(hostOrder >> 16),
        static_cast<uint8_t>(hostOrder >> 8), static_cast<uint8_t>(hostOrder)};
    uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// N modules on two links, 10.0.0.0/16, fixed addresses from 10.0.1.0 on.
std::vector<PlantModule> Scan(int count) {
    std::vector<PlantModule> modules;
    for (int i = 0; i < count; ++i) {
        modules.push_back({{0x02, 0, 0, static_cast<uint8_t>(i >> 16), static_cast<uint8_t>(i >> 8),
                            static_cast<uint8_t>(i)},
                           i % 2 ? "lan2" : "lan1",
                           1,
                           NetworkOrder(0x0A000100u + static_cast<uint32_t>(i)),
                           NetworkOrder(0xFFFF0000u),
                           NetworkOrder(0x0A000001u),
                           "Press_" + std::to_string(i)});
    }
    return modules;
}

// The scan as scan --csv writes it, every tenth module moved up by 40,000 addresses.
std::string PlantFileText(const std::vector<PlantModule>& modules) {
    std::string text = CsvLine({"interface", "mac", "name", "ip", "mask", "gateway", "ipMode"});
    for (size_t i = 0; i < modules.size(); ++i) {
        const PlantModule& module = modules[i];
        const uint32_t ip =
            i % 10 == 0 ? NetworkOrder(0x0A000100u + static_cast<uint32_t>(i) + 40000) : module.ip;
        text += CsvLine({module.interface, FormatMac(module.mac), module.name, FormatIp(ip),
                         FormatIp(module.mask), FormatIp(module.gateway), "static"});
    }
    return text;
}

void BM_ReadPlantFile(benchmark::State& state) {
    const std::string text = PlantFileText(Scan(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadPlantFile(text));
    }
}

void BM_Plan(benchmark::State& state) {
    const std::vector<PlantModule> modules = Scan(static_cast<int>(state.range(0)));
    const PlantFile file = ReadPlantFile(PlantFileText(modules));
    for (auto _ : state) {
        const PlantPlan plan = MakePlantPlan(file.rows, modules);
        if (!plan.Sound()) {
            state.SkipWithError("the plan was refused");
        }
        benchmark::DoNotOptimize(plan);
    }
}

void BM_ReadAndPlan(benchmark::State& state) {
    const std::vector<PlantModule> modules = Scan(static_cast<int>(state.range(0)));
    const std::string text = PlantFileText(modules);
    for (auto _ : state) {
        benchmark::DoNotOptimize(MakePlantPlan(ReadPlantFile(text).rows, modules));
    }
}

BENCHMARK(BM_ReadPlantFile)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plan)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndPlan)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
