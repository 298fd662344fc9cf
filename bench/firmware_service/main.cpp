// Firmware service benchmark: a 1 MiB image fetched in lock-step by 1, 8, 32 and 128 simulated
// devices from every server through one client harness: the lock-step limit (no protocol work),
// the bare Qt-loop floor, the single-threaded service, the threaded service on 1, 2 and 4 threads
// (and on the default count when that is another), and tftpd-hpa. Loopback only; run by hand:
//   firmware_service_bench [repeats [devices,...]]   (3 repeats of 1,8,32,128 by default; pin it
//                                                   with taskset)

#include <sched.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/firmware_service/limit_fetch.h"
#include "bench/firmware_service/limit_server.h"
#include "bench/firmware_service/pool_thread.h"
#include "bench/firmware_service/qt_loop_server.h"
#include "bench/firmware_service/service_fetch.h"
#include "bench/firmware_service/service_thread.h"
#include "bench/firmware_service/tftp_fetch.h"
#include "bench/firmware_service/tftpd_server.h"
#include "firmware/codec/firmware_image.h"
#include "firmware/service_pool.h"
#include "tools/testkit/image_builder.h"

namespace {

// Each case with its goal for the threaded service on its default thread count: time at most
// this many times the limit's.
struct Case {
    int devices;
    int runs;  // timed runs per repeat, after one warm-up
    double goal;
};
constexpr Case kAllCases[] = {{1, 25, 1.05}, {8, 11, 1.10}, {32, 5, 0.45}, {128, 3, 0.45}};

// The cases named on the command line ("1,32"), or all of them.
std::vector<Case> ChosenCases(const char* list) {
    std::vector<Case> chosen;
    for (const Case& c : kAllCases) {
        const std::string devices = std::to_string(c.devices);
        std::string padded = ",";  // appended: "," + std::string(...) trips GCC 12's -Wrestrict
        padded += list ? list : "";
        padded += ',';
        if (list == nullptr || padded.find("," + devices + ",") != std::string::npos) {
            chosen.push_back(c);
        }
    }
    return chosen;
}

// A server under test: started fresh for each case, its CPU taken when it stops.
struct ServerUnderTest {
    std::string name;
    FetchFactory makeFetch;
    std::function<uint16_t()> start;  // answers the port, 0 when the server did not start
    std::function<double()> stop;     // answers the server's CPU seconds since its start
    unsigned poolThreads = 0;         // the threaded service's thread count; 0 for the others
};

struct CaseFigures {
    double medianSeconds = 0;
    double cpuPerRequest = -1;  // negative when the server's CPU could not be counted
    int failedClients = 0;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Spread {
    double min = 0, median = 0, max = 0;
};

Spread SpreadOf(const std::vector<double>& values) {
    return {*std::min_element(values.begin(), values.end()), Median(values),
            *std::max_element(values.begin(), values.end())};
}

// Every server runs at once and takes its turn run by run, so that whatever else the machine
// does at a moment weighs on all of them alike. The first round warms up and is not timed.
std::vector<CaseFigures> MeasureCase(std::vector<ServerUnderTest>& servers, const Case& c) {
    std::vector<CaseFigures> figures(servers.size());
    std::vector<uint16_t> ports;
    for (ServerUnderTest& server : servers) {
        ports.push_back(server.start());
    }
    std::vector<std::vector<double>> seconds(servers.size());
    std::vector<uint64_t> requests(servers.size());
    for (int run = 0; run <= c.runs; ++run) {
        for (size_t s = 0; s < servers.size(); ++s) {
            if (ports[s] == 0) {
                continue;
            }
            const LockstepRun result =
                RunLockstepClients(ports[s], c.devices, servers[s].makeFetch);
            requests[s] += result.requests;
            figures[s].failedClients += result.failedClients;
            if (run > 0) {
                seconds[s].push_back(result.seconds);
            }
        }
    }
    for (size_t s = 0; s < servers.size(); ++s) {
        if (ports[s] == 0) {
            std::fprintf(stderr, "%s did not start\n", servers[s].name.c_str());
            figures[s].failedClients = c.devices;
            continue;
        }
        const double cpu = servers[s].stop();
        figures[s].medianSeconds = Median(seconds[s]);
        figures[s].cpuPerRequest = cpu >= 0 && requests[s] ? cpu / double(requests[s]) : -1;
    }
    return figures;
}

std::vector<uint8_t> OneMebibyteImage() {
    testkit::ImageContents contents;
    const size_t overhead = testkit::ValidImage(contents).Size();
    contents.firmware = testkit::SampleFirmware(kImageMaxSize - overhead);
    return testkit::ValidImage(contents).Build();
}

int AllowedCores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    return sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : -1;
}

std::string Cell(const Spread& s, const char* format) {
    char text[64];
    std::snprintf(text, sizeof text, format, s.median, s.min, s.max);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int repeats = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 20) : 3;
    const std::vector<Case> kCases = ChosenCases(argc > 2 ? argv[2] : nullptr);
    const size_t kCaseCount = kCases.size();
    if (kCases.empty()) {
        std::fprintf(stderr, "no such case; the cases are 1, 8, 32 and 128 devices\n");
        return 2;
    }

    auto image = std::make_unique<FirmwareImage_tag>();
    std::string info;
    if (!LoadFirmwareImageFromBytes(OneMebibyteImage(), *image, info)) {
        std::fprintf(stderr, "the benchmark image does not load\n");
        return 1;
    }
    const auto header = image->Payload(image->header);
    const auto pieces = image->Payload(image->firmware);
    const size_t requestsPerFetch = CServiceFetch::RequestsFor(pieces.size());
    const auto serviceFetch = [&] { return std::make_unique<CServiceFetch>(header, pieces); };
    const auto limitFetch = [&] { return std::make_unique<CLimitFetch>(requestsPerFetch); };

    // tftpd's own start and end are not part of serving blocks.
    const double tftpdIdleCpu = CTftpdServer(pieces).Stop();

    std::unique_ptr<CLimitServer> limit;
    std::unique_ptr<CQtLoopServer> qtLoop;
    std::unique_ptr<CServiceThread> single;
    std::unique_ptr<CTftpdServer> tftpd;
    std::vector<ServerUnderTest> servers = {
        {"limit (a)", limitFetch,
         [&] {
             limit = std::make_unique<CLimitServer>();
             return limit->port();
         },
         [&] { return limit->Stop(); }},
        {"qt loop (c)", limitFetch,
         [&] {
             qtLoop = std::make_unique<CQtLoopServer>();
             return qtLoop->port();
         },
         [&] { return qtLoop->Stop(); }},
        {"vemo single", serviceFetch,
         [&] {
             single = std::make_unique<CServiceThread>(*image);
             return single->port();
         },
         [&] { return single->Stop(); }},
        {"tftpd-hpa (b)",
         [&] { return std::make_unique<CTftpFetch>(CTftpdServer::kFileName, pieces); },
         [&] {
             tftpd = std::make_unique<CTftpdServer>(pieces);
             return tftpd->running() ? tftpd->port() : uint16_t{0};
         },
         [&] {
             const double cpu = tftpd->Stop();
             return cpu < 0 || tftpdIdleCpu < 0 ? -1.0 : cpu - tftpdIdleCpu;
         }},
    };
    const unsigned defaultThreads = DefaultServiceThreads();
    std::vector<unsigned> poolSizes = {1, 2, 4};
    if (std::find(poolSizes.begin(), poolSizes.end(), defaultThreads) == poolSizes.end()) {
        poolSizes.push_back(defaultThreads);
    }
    std::vector<std::unique_ptr<CPoolThread>> pools(poolSizes.size());
    uint64_t poolEventsMissing = 0;
    for (size_t p = 0; p < poolSizes.size(); ++p) {
        const unsigned threads = poolSizes[p];
        servers.push_back({"vemo pool " + std::to_string(threads), serviceFetch,
                           [&, p, threads] {
                               pools[p] = std::make_unique<CPoolThread>(*image, threads);
                               return pools[p]->port();
                           },
                           [&, p] { return pools[p]->Stop(); }, threads});
    }

    std::printf(
        "1 MiB image: %zu bytes of firmware, %zu requests per device; loopback; %d of %u cores "
        "allowed; default service threads %u; %d repeats\n",
        pieces.size(), requestsPerFetch, AllowedCores(), std::thread::hardware_concurrency(),
        defaultThreads, repeats);
    std::fflush(stdout);

    // seconds[s][c] and ratio[s][c]: one value per repeat, the median of that repeat's runs.
    std::vector<std::vector<std::vector<double>>> seconds(
        servers.size(), std::vector<std::vector<double>>(kCaseCount));
    auto ratios = seconds;
    auto cpu = seconds;
    int failed = 0;
    for (int repeat = 0; repeat < repeats; ++repeat) {
        for (size_t c = 0; c < kCaseCount; ++c) {
            const auto figures = MeasureCase(servers, kCases[c]);
            for (size_t s = 0; s < servers.size(); ++s) {
                failed += figures[s].failedClients;
                seconds[s][c].push_back(figures[s].medianSeconds);
                ratios[s][c].push_back(figures[s].medianSeconds / figures[0].medianSeconds);
                cpu[s][c].push_back(figures[s].cpuPerRequest);
                if (servers[s].poolThreads != 0) {
                    const uint64_t answered =
                        uint64_t(kCases[c].runs + 1) * kCases[c].devices * requestsPerFetch;
                    const uint64_t events = pools[s - (servers.size() - pools.size())]->events();
                    poolEventsMissing += answered > events ? answered - events : events - answered;
                }
            }
        }
        std::fprintf(stderr, "repeat %d of %d done\n", repeat + 1, repeats);
    }

    std::printf("\nlimit's time per case, ms: median (min-max) of the repeats' medians\n");
    std::printf("%-14s", "");
    for (const Case& c : kCases) {
        std::printf(" | %3d devices        ", c.devices);
    }
    std::printf("\n%-14s", "limit (a)");
    for (size_t c = 0; c < kCaseCount; ++c) {
        std::vector<double> ms;
        for (double s : seconds[0][c]) {
            ms.push_back(s * 1e3);
        }
        std::printf(" | %-19s", Cell(SpreadOf(ms), "%.1f (%.1f-%.1f)").c_str());
    }
    std::printf("\n\ntime / limit's time: median (min-max) over the repeats\n");
    for (size_t s = 0; s < servers.size(); ++s) {
        std::printf("%-14s", servers[s].name.c_str());
        for (size_t c = 0; c < kCaseCount; ++c) {
            std::printf(" | %-19s", Cell(SpreadOf(ratios[s][c]), "%.2f (%.2f-%.2f)").c_str());
        }
        std::printf("\n");
    }
    std::printf("\nserver CPU per request, us (median over the repeats; pool: all its threads)\n");
    for (size_t s = 0; s < servers.size(); ++s) {
        std::printf("%-14s", servers[s].name.c_str());
        for (size_t c = 0; c < kCaseCount; ++c) {
            const double value = Median(cpu[s][c]);
            char text[32] = "n/a";
            if (value >= 0) {
                std::snprintf(text, sizeof text, "%.2f", value * 1e6);
            }
            std::printf(" | %-19s", text);
        }
        std::printf("\n");
    }
    std::printf(
        "(a) one thread answering each datagram with 523 fixed bytes, no protocol work; the same "
        "requests as a device\n(b) a process per transfer; its CPU counted in a cgroup, less its "
        "own start and end\n(c) the limit's answers from a socket notifier on a Qt event loop: "
        "the floor for a service on the user-interface thread\n");

    const auto poolRow = [&](unsigned threads) {
        for (size_t s = 0; s < servers.size(); ++s) {
            if (servers[s].poolThreads == threads) {
                return s;
            }
        }
        return size_t{0};
    };
    std::printf("\ngoals for the threaded service, default %u threads (median ratio):\n",
                defaultThreads);
    const size_t row = poolRow(defaultThreads);
    for (size_t c = 0; c < kCaseCount; ++c) {
        const Spread ratio = SpreadOf(ratios[row][c]);
        std::printf("  %3d devices: time / limit's at most %.2f: %.2f (%.2f-%.2f)  %s\n",
                    kCases[c].devices, kCases[c].goal, ratio.median, ratio.min, ratio.max,
                    ratio.median <= kCases[c].goal ? "met" : "MISSED");
    }
    std::printf("fetch events missing or extra over all pool runs: %llu\n",
                static_cast<unsigned long long>(poolEventsMissing));
    std::printf("failed clients: %d\n", failed);
    return failed == 0 && poolEventsMissing == 0 ? 0 : 1;
}
