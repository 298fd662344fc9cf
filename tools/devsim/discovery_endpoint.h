#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/devsim/local_interfaces.h"

// Where a datagram goes: an address and port, and for group answers the interface to leave by.
struct Destination {
    sockaddr_in address{};
    unsigned ifIndex = 0;  // 0: the routing table decides
};

struct ReceivedDatagram {
    std::vector<uint8_t> bytes;
    size_t size = 0;  // the datagram's real size, also when it did not fit into bytes
    sockaddr_in from{};
    unsigned ifIndex = 0;    // the interface it arrived on
    int64_t receivedUs = 0;  // MonotonicUs() as the receive call returned it
};

// The modules' side of the discovery port: bound to 55356 on every address (shared with other
// programs through SO_REUSEADDR), member of 224.0.0.252 on the chosen interfaces, and an outbox of
// replies, each sent when it is due and in the order queued, many per system call.
class DiscoveryEndpoint {
public:
    DiscoveryEndpoint() = default;
    ~DiscoveryEndpoint();
    DiscoveryEndpoint(const DiscoveryEndpoint&) = delete;
    DiscoveryEndpoint& operator=(const DiscoveryEndpoint&) = delete;

    // False, with a message, when the port cannot be bound or no interface could be joined.
    // Interfaces whose join failed are named in skipped.
    bool Open(const std::vector<LocalInterface>& interfaces, std::string& error,
              std::vector<std::string>& skipped);
    int Fd() const { return m_fd; }

    // Reads one waiting datagram; false when none waits.
    bool Receive(ReceivedDatagram& datagram);

    void Queue(int64_t dueMs, std::vector<uint8_t> bytes, const Destination& to);
    // Sends every queued datagram that is due; true when the socket's send buffer is full and
    // some are still due (wait for it to become writable).
    bool Flush(int64_t nowMs);
    // When the next queued datagram is due; INT64_MAX when none is queued.
    int64_t NextDueMs() const;

private:
    struct Outgoing {
        std::vector<uint8_t> bytes;
        Destination to;
    };

    int m_fd = -1;
    std::multimap<int64_t, Outgoing> m_outbox;  // equal due times keep their queue order
};
