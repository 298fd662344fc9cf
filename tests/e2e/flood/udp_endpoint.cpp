/*
 * Wraps one IPv4 UDP socket that is opened and bound in the constructor and closed in the
 * destructor. Construction reports failure only through the port, which stays 0, so callers check
 * ok() before use. Sending waits briefly for buffer space, while receiving never waits, which lets
 * a test poll several endpoints in one thread.
 */
#include "tests/e2e/flood/udp_endpoint.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kReceiveBufferBytes = 8 << 20;
constexpr int kSendWaitMs = 100;

}  // namespace

uint32_t Ipv4(const char* dotted) {
    in_addr address{};
    inet_pton(AF_INET, dotted, &address);
    return address.s_addr;
}

UdpEndpoint::UdpEndpoint(uint32_t bindAddress) {
    m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        return;
    }
    // Root may go past rmem_max; others get what the system allows.
    if (setsockopt(m_fd, SOL_SOCKET, SO_RCVBUFFORCE, &kReceiveBufferBytes,
                   sizeof kReceiveBufferBytes) != 0) {
        setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &kReceiveBufferBytes, sizeof kReceiveBufferBytes);
    }
    // What it sends to a group is not for the modules beside it in its own namespace.
    const int loop = 0;
    setsockopt(m_fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = bindAddress;
    socklen_t length = sizeof address;
    // The zeroed address asks for port 0, so the system picks one and getsockname reads it back.
    if (bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        m_port = ntohs(address.sin_port);
    }
}

UdpEndpoint::~UdpEndpoint() {
    if (m_fd >= 0) {
        close(m_fd);
    }
}

bool UdpEndpoint::SendTo(uint32_t address, uint16_t port, const std::vector<uint8_t>& bytes) const {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = address;
    // Two tries: a full buffer is given up to 100 ms to drain, then the second result is final.
    // Other errors end the attempt at once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to),
                   sizeof to) >= 0) {
            return true;
        }
        if (errno != EAGAIN && errno != ENOBUFS) {
            return false;
        }
        pollfd writable{m_fd, POLLOUT, 0};
        poll(&writable, 1, kSendWaitMs);
    }
    return false;
}

std::optional<std::vector<uint8_t>> UdpEndpoint::TryReceive() const {
    // A datagram longer than 2048 bytes would be cut to that size. An empty one gives an empty
    // vector, which is different from nothing waiting.
    std::vector<uint8_t> buffer(2048);
    const ssize_t received = recv(m_fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (received < 0) {
        return std::nullopt;
    }
    buffer.resize(static_cast<size_t>(received));
    return buffer;
}
