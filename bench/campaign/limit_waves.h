#pragma once

#include <cstddef>

struct LimitWaves {
    double seconds = 0;     // the waves back to back, each from its first request to its last reply
    int failedClients = 0;  // over all waves
};

// The limit's time for `modules` fetches with at most `inFlight` at once, as far as the lock-step
// harness allows: it starts its clients together, so the work runs as full waves of `inFlight`
// and one last wave of the rest, each against a limit server of its own.
LimitWaves RunLimitWaves(int modules, int inFlight, size_t requestsPerFetch);
