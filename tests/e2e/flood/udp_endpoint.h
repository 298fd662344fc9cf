#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <vector>

// A dotted address in network order, as the endpoint takes it; 0 for one that does not parse.
uint32_t Ipv4(const char* dotted);

// A plain non-blocking UDP socket with a system-chosen port and a large receive buffer: the
// flooder, or a well-behaved client beside it.
class UdpEndpoint {
public:
    explicit UdpEndpoint(uint32_t bindAddress = htonl(INADDR_LOOPBACK));
    ~UdpEndpoint();
    UdpEndpoint(const UdpEndpoint&) = delete;
    UdpEndpoint& operator=(const UdpEndpoint&) = delete;

    bool ok() const { return m_port != 0; }
    int fd() const { return m_fd; }
    uint16_t port() const { return m_port; }

    // False when the kernel refused it (a full send buffer is waited out).
    bool SendTo(uint32_t address, uint16_t port, const std::vector<uint8_t>& bytes) const;
    std::optional<std::vector<uint8_t>> TryReceive() const;  // nothing waiting: nothing

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};
