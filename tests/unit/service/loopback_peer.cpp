/*
 * Implements the UDP peer that service tests talk to, and the wait they share. The socket is
 * non-blocking, so Receive can retry through PumpUntil, which runs the Qt event loop between tries
 * and lets the code under test answer on the same thread.
 */
#include "tests/unit/service/loopback_peer.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>

namespace {
// Bounds one whole PumpUntil call, not a single try.
constexpr auto kPatience = std::chrono::seconds(2);
}

uint32_t LoopbackAddress() {
    return htonl(INADDR_LOOPBACK);
}

LoopbackPeer::LoopbackPeer() {
    m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = LoopbackAddress();
    // The port is still zero here, which makes the system choose a free one; getsockname then
    // reads back which.
    bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    socklen_t length = sizeof local;
    getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &length);
    m_port = ntohs(local.sin_port);
}

LoopbackPeer::~LoopbackPeer() {
    close(m_fd);
}

void LoopbackPeer::SendTo(uint16_t port, std::span<const uint8_t> bytes) const {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = LoopbackAddress();
    to.sin_port = htons(port);
    sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

std::optional<std::vector<uint8_t>> LoopbackPeer::Receive() const {
    std::vector<uint8_t> datagram(2048);
    ssize_t received = -1;
    PumpUntil([&] {
        received = recv(m_fd, datagram.data(), datagram.size(), 0);
        // Zero counts as success, since a UDP datagram may be empty.
        return received >= 0;
    });
    if (received < 0) {
        return std::nullopt;
    }
    datagram.resize(static_cast<size_t>(received));
    return datagram;
}

bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    // The condition is tested before the deadline, so it runs at least once and one that already
    // holds returns true without pumping events.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}
