#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

// One client's side of a lock-step transfer: it asks, waits for the answer, then asks for more.
// The driver keeps every reply in the client's transcript as it comes, the same for every server,
// and the client reads of a reply only what it needs to ask on; whether the replies were right is
// checked once the transfer is over, outside the timed loop.
class ILockstepFetch {
public:
    static constexpr size_t kMaxRequest = 600;
    static constexpr size_t kMaxReply = 600;

    // Room for the replies of one transfer and a few more, touched now so that no page is first
    // written while the clock runs.
    explicit ILockstepFetch(size_t expectedReplies);
    virtual ~ILockstepFetch() = default;

    // Fills the first request and answers its length.
    virtual size_t Start(uint8_t* request) = 0;
    // Takes the reply just kept; fills the next request and answers its length, 0 once the
    // transfer is over. A last request that nothing answers (TFTP's final ACK) comes with
    // lastRequest set.
    virtual size_t Next(const uint8_t* reply, size_t size, uint8_t* request) = 0;
    // After the transfer: every kept reply is the one it should have been, and none is missing.
    virtual bool Verify() const = 0;

    // For the driver: keeps a reply; false when the transcript is full.
    bool Keep(const uint8_t* reply, size_t size);
    size_t KeptCount() const { return m_sizes.size(); }
    std::span<const uint8_t> Kept(size_t i) const;

    bool lastRequest = false;

private:
    std::vector<uint8_t> m_transcript;
    std::vector<uint16_t> m_sizes;
    size_t m_capacity;
};

using FetchFactory = std::function<std::unique_ptr<ILockstepFetch>()>;

struct LockstepRun {
    double seconds = 0;     // from the first request to the last reply of the slowest client
    uint64_t requests = 0;  // answered requests over all clients
    int failedClients = 0;  // clients whose replies were wrong, or that stopped hearing back
};

// Runs `clients` transfers at once against 127.0.0.1:port, each on its own socket, spread over a
// few driver threads. Each next request goes to the address the last reply came from (a TFTP
// server answers from a fresh port). A client that hears nothing for a second asks again, a few
// times, then gives up. Every transcript is verified after the clock has stopped.
LockstepRun RunLockstepClients(uint16_t port, int clients, const FetchFactory& makeFetch);
