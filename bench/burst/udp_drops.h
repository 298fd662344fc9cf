#pragma once

#include <cstdint>

// Datagrams the kernel dropped because a UDP socket's receive buffer was full, counted over the
// calling thread's network namespace since it came up; 0 when the counters cannot be read.
uint64_t UdpReceiveBufferDrops();
