#include "bench/watch/watch_cpu.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "bench/burst/replayer.h"
#include "tools/lab/child_process.h"
#include "tools/lab/lab_network.h"

namespace {

constexpr double kScanSeconds = 10.5;  // requests at ticks 0, 4 and 8, then the answers
constexpr int kPollMs = 50;

double NowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// utime + stime of the whole process, in seconds; -1 once it is gone.
double ProcessCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    std::istringstream fields(text.substr(close + 2));  // from field 3, the state
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15) {
            ticks += std::atof(field.c_str());
        }
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int64_t ModifiedNs(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return 0;
    }
    return int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec;
}

std::string ModulesLine(const std::string& path) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("vemo_modules ", 0) == 0) {
            return line;
        }
    }
    return {};
}

struct Sample {
    double at = 0;
    double cpu = 0;
};

}  // namespace

WatchCpu MeasureWatchCpu(const LabNetwork& lab, size_t modules, int cycles, int intervalSeconds) {
    WatchCpu result;
    CReplayer::Options plant;
    plant.deviceNamespace = lab.DeviceNamespace(1);
    plant.modules = modules;
    plant.runMs = (cycles + 3) * intervalSeconds * 1000 + 60000;
    CReplayer replayer(plant);
    if (!replayer.WaitReady()) {
        result.problem = "the replayed plant did not start";
        return result;
    }
    const std::string metrics = lab.WorkDir() + "/vemo.prom";
    setenv("XDG_STATE_HOME", (lab.WorkDir() + "/state").c_str(), 1);  // its history goes there
    ChildProcess watch({VEMO_CLI_PATH, "watch", "--interval", std::to_string(intervalSeconds),
                        "--metrics-file", metrics},
                       lab.WorkDir() + "/watch.out");
    // The cycle ends (a new metrics file) and the CPU then, and 10.5 s after each.
    std::vector<Sample> ends;
    std::vector<Sample> scansDone;
    int64_t lastModified = 0;
    const double giveUp = NowSeconds() + (cycles + 3) * intervalSeconds + 60;
    while (static_cast<int>(ends.size()) < cycles + 1 && NowSeconds() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        const double cpu = ProcessCpuSeconds(watch.Pid());
        if (cpu < 0 || !watch.Running()) {
            result.problem = "vemo-cli watch ended early: see " + lab.WorkDir() + "/watch.out";
            return result;
        }
        const int64_t modified = ModifiedNs(metrics);
        if (modified != lastModified && modified != 0) {
            lastModified = modified;
            ends.push_back({NowSeconds(), cpu});
        } else if (!ends.empty() && scansDone.size() < ends.size() &&
                   NowSeconds() - ends.back().at >= kScanSeconds) {
            scansDone.push_back({NowSeconds(), cpu});
        }
    }
    result.modulesLine = ModulesLine(metrics);
    watch.Stop();
    if (static_cast<int>(ends.size()) < cycles + 1 || scansDone.size() < ends.size() - 1) {
        result.problem = "the watch did not complete the cycles in time";
        return result;
    }
    result.cycles = cycles;
    double scanCpu = 0;
    double betweenSeconds = 0;
    for (int i = 0; i < cycles; ++i) {
        scanCpu += scansDone[i].cpu - ends[i].cpu;
        betweenSeconds += ends[i + 1].at - scansDone[i].at;
    }
    const double wall = ends.back().at - ends.front().at;
    const double cpu = ends.back().cpu - ends.front().cpu;
    result.cycleSeconds = wall / cycles;
    result.scanCpuSeconds = scanCpu / cycles;
    result.betweenCpuSeconds = (cpu - scanCpu) / cycles;
    result.percentOfCore = 100.0 * cpu / wall;
    result.betweenPercent = 100.0 * (cpu - scanCpu) / betweenSeconds;
    result.ok = true;
    return result;
}
