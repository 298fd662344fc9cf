// Firmware service benchmark: a 1 MiB image fetched in lock-step by 1 and by 32 simulated devices
// through the real service, beside the machine's limit for the exchange and beside tftpd-hpa.
// Loopback only; run by hand.

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/firmware_service/limit_fetch.h"
#include "bench/firmware_service/limit_server.h"
#include "bench/firmware_service/qt_loop_server.h"
#include "bench/firmware_service/service_fetch.h"
#include "bench/firmware_service/service_thread.h"
#include "bench/firmware_service/tftp_fetch.h"
#include "bench/firmware_service/tftpd_server.h"
#include "firmware/codec/firmware_image.h"
#include "state/shared_pointers.h"
#include "tools/testkit/image_builder.h"

namespace {

constexpr int kRunsOneClient = 25;
constexpr int kRunsManyClients = 7;
constexpr int kManyClients = 32;

// A server under test: started fresh for each client count, its CPU taken when it stops.
struct ServerUnderTest {
    std::string name;
    std::function<std::unique_ptr<ILockstepFetch>()> makeFetch;
    std::function<uint16_t()> start;  // answers the port, 0 when the server did not start
    std::function<double()> stop;     // answers the server's CPU seconds since its start
};

struct PhaseFigures {
    double bestSeconds = 0;
    double medianSeconds = 0;
    double medianRate = 0;     // answered requests per second over all clients
    double cpuPerRequest = 0;  // negative when the server's CPU could not be counted
    int failedClients = 0;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Every server runs at once and takes its turn run by run, so that whatever else the machine
// does at a moment weighs on all of them alike. The first round warms up and is not timed.
std::vector<PhaseFigures> MeasurePhase(std::vector<ServerUnderTest>& servers, int clients,
                                       int runs) {
    std::vector<PhaseFigures> figures(servers.size());
    std::vector<uint16_t> ports;
    for (ServerUnderTest& server : servers) {
        ports.push_back(server.start());
    }
    std::vector<std::vector<double>> seconds(servers.size());
    std::vector<std::vector<double>> rates(servers.size());
    std::vector<uint64_t> requests(servers.size());
    for (int run = 0; run <= runs; ++run) {
        for (size_t s = 0; s < servers.size(); ++s) {
            if (ports[s] == 0) {
                continue;
            }
            const LockstepRun result = RunLockstepClients(ports[s], clients, servers[s].makeFetch);
            requests[s] += result.requests;
            figures[s].failedClients += result.failedClients;
            if (run > 0) {
                seconds[s].push_back(result.seconds);
                rates[s].push_back(double(result.requests) / result.seconds);
            }
        }
    }
    for (size_t s = 0; s < servers.size(); ++s) {
        if (ports[s] == 0) {
            std::fprintf(stderr, "%s did not start\n", servers[s].name.c_str());
            figures[s].failedClients = clients;
            continue;
        }
        const double cpu = servers[s].stop();
        figures[s].bestSeconds = *std::min_element(seconds[s].begin(), seconds[s].end());
        figures[s].medianSeconds = Median(seconds[s]);
        figures[s].medianRate = Median(rates[s]);
        figures[s].cpuPerRequest = cpu >= 0 && requests[s] ? cpu / double(requests[s]) : -1;
    }
    return figures;
}

std::string Microseconds(double seconds) {
    char text[32];
    if (seconds < 0) {
        return "n/a";
    }
    std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
    return text;
}

void PrintGoal(const char* goal, double value, bool met) {
    std::printf("  %-62s %5.2f  %s\n", goal, value, met ? "met" : "MISSED");
}

std::vector<uint8_t> OneMebibyteImage() {
    testkit::ImageContents contents;
    const size_t overhead = testkit::ValidImage(contents).Size();
    contents.firmware = testkit::SampleFirmware(kImageMaxSize - overhead);
    return testkit::ValidImage(contents).Build();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);

    auto image = std::make_unique<FirmwareImage_tag>();
    std::string info;
    if (!LoadFirmwareImageFromBytes(OneMebibyteImage(), *image, info)) {
        std::fprintf(stderr, "the benchmark image does not load\n");
        return 1;
    }
    g_pFirmwareImage = image.get();
    const auto header = image->Payload(image->header);
    const auto pieces = image->Payload(image->firmware);
    const uint64_t requestsPerFetch = 1 + (pieces.size() + 511) / 512 + 1;

    // tftpd's own start and end are not part of serving blocks.
    const double tftpdIdleCpu = CTftpdServer(pieces).Stop();

    std::unique_ptr<CLimitServer> limit;
    std::unique_ptr<CServiceThread> service;
    std::unique_ptr<CTftpdServer> tftpd;
    std::unique_ptr<CQtLoopServer> qtLoop;
    std::vector<ServerUnderTest> servers = {
        {"limit (a)", [&] { return std::make_unique<CLimitFetch>(requestsPerFetch); },
         [&] {
             limit = std::make_unique<CLimitServer>();
             return limit->port();
         },
         [&] { return limit->Stop(); }},
        {"vemo service", [&] { return std::make_unique<CServiceFetch>(header, pieces); },
         [&] {
             service = std::make_unique<CServiceThread>();
             return service->port();
         },
         [&] { return service->Stop(); }},
        {"tftpd-hpa (b)",
         [&] { return std::make_unique<CTftpFetch>(CTftpdServer::kFileName, pieces.size()); },
         [&] {
             tftpd = std::make_unique<CTftpdServer>(pieces);
             return tftpd->running() ? tftpd->port() : uint16_t{0};
         },
         [&] {
             const double cpu = tftpd->Stop();
             return cpu < 0 || tftpdIdleCpu < 0 ? -1.0 : cpu - tftpdIdleCpu;
         }},
        {"qt loop (c)", [&] { return std::make_unique<CLimitFetch>(requestsPerFetch); },
         [&] {
             qtLoop = std::make_unique<CQtLoopServer>();
             return qtLoop->port();
         },
         [&] { return qtLoop->Stop(); }},
    };

    std::printf("1 MiB image: %zu bytes of firmware, %llu requests per device; loopback\n",
                pieces.size(), static_cast<unsigned long long>(requestsPerFetch));
    const auto one = MeasurePhase(servers, 1, kRunsOneClient);
    const auto many = MeasurePhase(servers, kManyClients, kRunsManyClients);

    std::printf(
        "%-14s | 1 device: best    median  CPU/request | 32 devices: requests/s  "
        "CPU/request | failed\n",
        "server");
    for (size_t s = 0; s < servers.size(); ++s) {
        std::printf("%-14s | %14.1f ms %6.1f ms %11s | %22.0f %12s | %d\n", servers[s].name.c_str(),
                    one[s].bestSeconds * 1e3, one[s].medianSeconds * 1e3,
                    Microseconds(one[s].cpuPerRequest).c_str(), many[s].medianRate,
                    Microseconds(many[s].cpuPerRequest).c_str(),
                    one[s].failedClients + many[s].failedClients);
    }
    std::printf(
        "tftpd-hpa's CPU: its listener and its per-transfer processes (a cgroup), less its "
        "own start and end (%s)\n",
        Microseconds(tftpdIdleCpu).c_str());
    std::printf(
        "qt loop (c): the limit's answers from a socket notifier on a Qt event loop, the floor "
        "for a service on the user-interface thread\n");

    const PhaseFigures& a = one[0];
    const PhaseFigures& ours = one[1];
    const PhaseFigures& manyA = many[0];
    const PhaseFigures& manyOurs = many[1];
    const PhaseFigures& manyB = many[2];
    const PhaseFigures& loopFloor = one[3];
    std::printf("goals (ratios of medians):\n");
    PrintGoal("one device: time / limit's time (at most 1.10)",
              ours.medianSeconds / a.medianSeconds, ours.medianSeconds <= 1.1 * a.medianSeconds);
    PrintGoal("one device, best runs: time / limit's time (at most 1.10)",
              ours.bestSeconds / a.bestSeconds, ours.bestSeconds <= 1.1 * a.bestSeconds);
    std::printf("  %-62s %5.2f / %.2f  (no goal)\n",
                "one device, floor: qt loop's time / limit's (median / best)",
                loopFloor.medianSeconds / a.medianSeconds, loopFloor.bestSeconds / a.bestSeconds);
    PrintGoal("one device: time / tftpd-hpa's time (below 1)",
              ours.medianSeconds / one[2].medianSeconds, ours.medianSeconds < one[2].medianSeconds);
    PrintGoal("32 devices: request rate / limit's (at least 0.90)",
              manyOurs.medianRate / manyA.medianRate,
              manyOurs.medianRate >= 0.9 * manyA.medianRate);
    PrintGoal("32 devices: CPU per request / limit's (at most 1.10)",
              manyOurs.cpuPerRequest / manyA.cpuPerRequest,
              manyOurs.cpuPerRequest <= 1.1 * manyA.cpuPerRequest);
    if (manyB.cpuPerRequest > 0) {
        PrintGoal("32 devices: CPU per request / tftpd-hpa's per block (well below 1)",
                  manyOurs.cpuPerRequest / manyB.cpuPerRequest,
                  manyOurs.cpuPerRequest < 0.75 * manyB.cpuPerRequest);
    }
    g_pFirmwareImage = nullptr;
    int failed = 0;
    for (size_t s = 0; s < servers.size(); ++s) {
        failed += one[s].failedClients + many[s].failedClients;
    }
    return failed == 0 ? 0 : 1;
}
