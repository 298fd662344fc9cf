// Run by hand: build/bench/flood/flood_bench [count]. Not a test. Reports how many datagrams per
// second of the mixed valid and invalid flood each target handles while the senders saturate it.
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/flood/discovery_flood_rate.h"
#include "bench/flood/service_flood_rate.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const uint32_t count =
        argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 200000;
    for (int senders : {1, 4, 8}) {
        const std::string suffix = ", " + std::to_string(senders) + " sender(s)";
        PrintFloodRate(("firmware service" + suffix).c_str(), MeasureServiceFlood(count, senders));
        std::string why;
        if (const auto rate = MeasureDiscoveryFlood(count, senders, why)) {
            PrintFloodRate(("discovery socket" + suffix).c_str(), *rate);
        } else {
            std::printf("discovery socket%s: skipped: %s\n", suffix.c_str(), why.c_str());
        }
    }
    return 0;
}
