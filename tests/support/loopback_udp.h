#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// A plain UDP socket on 127.0.0.1 with a system-chosen port: a device, a receiver or a port
// holder for the sockets and services under test.
class LoopbackUdp {
public:
    LoopbackUdp();
    ~LoopbackUdp();
    LoopbackUdp(const LoopbackUdp&) = delete;
    LoopbackUdp& operator=(const LoopbackUdp&) = delete;

    uint16_t port() const { return m_port; }
    int fd() const { return m_fd; }
    sockaddr_in address() const;  // 127.0.0.1 and the port
    void SendTo(uint16_t port, std::span<const uint8_t> bytes) const;
    // The next datagram, waiting up to `timeoutMs` while the Qt event loop runs.
    std::optional<std::vector<uint8_t>> Receive(int timeoutMs = 2000) const;
    // Every datagram that arrives within `quietMs` of the previous one (or of the call).
    std::vector<std::vector<uint8_t>> ReceiveAll(int quietMs = 100) const;

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

// Runs the event loop until the condition holds or two seconds pass; answers the condition.
bool PumpUntil(const std::function<bool()>& done);
// Runs the event loop for a while, so that anything already sent is delivered.
void PumpFor(int milliseconds);

// A socket address of 127.0.0.1 with the port.
sockaddr_in LoopbackAddress(uint16_t port);
uint32_t LoopbackIpv4();  // 127.0.0.1 in network byte order
