#pragma once

#include <cstdint>

// What the kernel holds for a socket (SO_MEMINFO): bytes waiting in its receive queue and the
// datagrams it dropped because that queue was full. Lets a flood account exactly for what never
// reached the code under test.
struct SocketQueue {
    uint32_t queuedBytes = 0;
    uint32_t drops = 0;
};

SocketQueue ReadSocketQueue(int fd);  // zeros when the kernel does not tell
