// Run by hand: build/bench/flood/flood_bench [count]. Not a test. Reports how many datagrams per
// second of the mixed valid and invalid flood each target handles while the sender saturates it.
#include <QCoreApplication>
#include <cstdlib>

#include "bench/flood/service_flood_rate.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const uint32_t count =
        argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 200000;
    for (int senders : {1, 4}) {
        PrintFloodRate(senders == 1 ? "firmware service, 1 sender" : "firmware service, 4 senders",
                       MeasureServiceFlood(count, senders));
    }
    return 0;
}
