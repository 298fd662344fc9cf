#include "bench/campaign/limit_waves.h"

#include <algorithm>
#include <memory>

#include "bench/firmware_service/limit_fetch.h"
#include "bench/firmware_service/limit_server.h"
#include "bench/firmware_service/lockstep_clients.h"

LimitWaves RunLimitWaves(int modules, int inFlight, size_t requestsPerFetch) {
    const auto fetch = [&] { return std::make_unique<CLimitFetch>(requestsPerFetch); };
    LimitWaves waves;
    for (int left = modules; left > 0; left -= inFlight) {
        CLimitServer server;
        const LockstepRun wave = RunLockstepClients(server.port(), std::min(left, inFlight), fetch);
        waves.seconds += wave.seconds;
        waves.failedClients += wave.failedClients;
    }
    return waves;
}
