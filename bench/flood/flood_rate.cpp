#include "bench/flood/flood_rate.h"

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/e2e/flood/socket_queue.h"
#include "tools/testkit/process_memory.h"

namespace {

using Clock = std::chrono::steady_clock;

// Datagrams the kernel dropped before any socket saw them (its per-CPU input backlogs were full).
uint64_t BacklogDrops() {
    std::ifstream stat("/proc/net/softnet_stat");
    uint64_t drops = 0;
    for (std::string line; std::getline(stat, line);) {
        std::istringstream fields(line);
        std::string processed, dropped;
        fields >> processed >> dropped;
        drops += std::strtoull(dropped.c_str(), nullptr, 16);
    }
    return drops;
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

FloodRate MeasureFlood(const std::vector<std::vector<uint8_t>>& datagrams, int senderCount,
                       const MakeSender& makeSender, int targetFd, double limitSeconds) {
    FloodRate rate;
    const int64_t residentBefore = ResidentKiB();
    const uint64_t dropsBefore = ReadSocketQueue(targetFd).drops + BacklogDrops();
    std::vector<SendDatagram> senders;
    for (int i = 0; i < senderCount; ++i) {
        senders.push_back(makeSender());
    }
    std::atomic<uint64_t> sent{0};
    std::atomic<int> sendersLeft{senderCount};
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> threads;
    for (int i = 0; i < senderCount; ++i) {
        threads.emplace_back([&, i] {
            uint64_t mine = 0;
            for (size_t at = i; at < datagrams.size(); at += senderCount) {
                mine += senders[i](datagrams[at]) ? 1 : 0;
            }
            sent += mine;
            if (--sendersLeft == 0) {
                rate.sendSeconds = SecondsSince(start);
            }
        });
    }
    while (SecondsSince(start) < limitSeconds &&
           (sendersLeft > 0 || ReadSocketQueue(targetFd).queuedBytes > 0)) {
        QCoreApplication::processEvents();
    }
    rate.drainSeconds = SecondsSince(start);
    for (auto& thread : threads) {
        thread.join();
    }
    rate.sent = sent;
    rate.dropped = ReadSocketQueue(targetFd).drops + BacklogDrops() - dropsBefore;
    rate.residentGrowthKiB = ResidentKiB() - residentBefore;
    return rate;
}

void PrintFloodRate(const char* target, const FloodRate& rate) {
    std::printf(
        "%-30s %8llu sent  %8.0f/s offered  %8.0f/s handled  %5.1f %% dropped  %+6lld KiB "
        "resident\n",
        target, static_cast<unsigned long long>(rate.sent), rate.OfferedPerSecond(),
        rate.HandledPerSecond(), 100.0 * rate.dropped / std::max<uint64_t>(rate.sent, 1),
        static_cast<long long>(rate.residentGrowthKiB));
}
