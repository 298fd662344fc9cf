#pragma once

#include <cstddef>

#include "bench/burst/replayer.h"

// The anchor of the command line's JSON scan: a socket with the device sockets' receive buffer
// and arrival interface, one scan request, then the burst read in batches (recvmmsg) and every
// datagram decoded, nothing stored, nothing printed. Runs in the calling thread's namespace.
struct BareLoopResult {
    size_t decoded = 0;  // replies of the burst that decoded
    double cpuUs = 0;    // the thread's CPU from the request until the last of them
};

BareLoopResult RunBareLoop(const CReplayer& replayer, size_t modules);
