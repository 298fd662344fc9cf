#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// One client's side of a lock-step transfer: it asks, waits for the answer, then asks for more.
class ILockstepFetch {
public:
    static constexpr size_t kMaxRequest = 600;

    virtual ~ILockstepFetch() = default;
    // Fills the first request and answers its length.
    virtual size_t Start(uint8_t* request) = 0;
    // Takes one reply; fills the next request and answers its length, 0 once the transfer is
    // done. A reply it cannot use sets failed. A last request that nothing answers (TFTP's final
    // ACK) comes with lastRequest set.
    virtual size_t Next(const uint8_t* reply, size_t size, uint8_t* request) = 0;

    bool failed = false;
    bool lastRequest = false;
    uint64_t requests = 0;  // requests answered, counted by the driver
};

using FetchFactory = std::function<std::unique_ptr<ILockstepFetch>()>;

struct LockstepRun {
    double seconds = 0;     // from the first request to the last reply of the slowest client
    uint64_t requests = 0;  // answered requests over all clients
    int failedClients = 0;  // clients that saw a bad reply or stopped hearing from the server
};

// Runs `clients` transfers at once against 127.0.0.1:port, each on its own socket, spread over a
// few driver threads. Each next request goes to the address the last reply came from (a TFTP
// server answers from a fresh port). A client that hears nothing for a second asks again, a few
// times, then gives up.
LockstepRun RunLockstepClients(uint16_t port, int clients, const FetchFactory& makeFetch);
