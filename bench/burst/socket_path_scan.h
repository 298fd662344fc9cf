#pragma once

#include <functional>

#include "bench/burst/burst_result.h"
#include "bench/burst/replayer.h"
#include "protocol/device_sink.h"

// One scan through the program's own discovery path, in the calling thread's namespace: the
// device socket list over the enumerated interfaces, the scan step on a timer of tickMs, every
// reply into `sink`. `found` reads how many devices the sink lists and `lastRowNs` when it added
// the last one; the plant has `modules` modules.
struct SocketPathProbe {
    std::function<size_t()> found;
    std::function<int64_t()> lastRowNs;
};

BurstResult RunSocketPathScan(const CReplayer& replayer, int tickMs, IDeviceSink& sink,
                              const SocketPathProbe& probe, size_t modules);
