#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// A plain UDP socket on 127.0.0.1 with a system-chosen port, standing in for a device or a
// receiver. Receive pumps the Qt event loop meanwhile, so the code under test keeps running.
class LoopbackPeer {
public:
    LoopbackPeer();
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    uint16_t port() const { return m_port; }
    void SendTo(uint16_t port, std::span<const uint8_t> bytes) const;
    // The next datagram, or nothing after two seconds.
    std::optional<std::vector<uint8_t>> Receive() const;

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

// Runs the event loop until the condition holds or two seconds pass; answers the condition.
bool PumpUntil(const std::function<bool()>& done);

uint32_t LoopbackAddress();  // 127.0.0.1 in network byte order
