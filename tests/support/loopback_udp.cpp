#include "tests/support/loopback_udp.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>

uint32_t LoopbackIpv4() {
    return htonl(INADDR_LOOPBACK);
}

sockaddr_in LoopbackAddress(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

LoopbackUdp::LoopbackUdp() : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address = LoopbackAddress(0);
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
}

LoopbackUdp::~LoopbackUdp() {
    ::close(m_fd);
}

sockaddr_in LoopbackUdp::address() const {
    return LoopbackAddress(m_port);
}

void LoopbackUdp::SendTo(uint16_t port, std::span<const uint8_t> bytes) const {
    const sockaddr_in to = LoopbackAddress(port);
    ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
             sizeof to);
}

std::optional<std::vector<uint8_t>> LoopbackUdp::Receive(int timeoutMs) const {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents();
        pollfd ready{m_fd, POLLIN, 0};
        if (::poll(&ready, 1, 10) == 1) {
            std::vector<uint8_t> bytes(2048);
            const ssize_t n = ::recv(m_fd, bytes.data(), bytes.size(), 0);
            if (n >= 0) {
                bytes.resize(static_cast<size_t>(n));
                return bytes;
            }
        }
    }
    return std::nullopt;
}

std::vector<std::vector<uint8_t>> LoopbackUdp::ReceiveAll(int quietMs) const {
    std::vector<std::vector<uint8_t>> all;
    for (int i = 0; i < 10000; ++i) {
        auto next = Receive(quietMs);
        if (!next) {
            break;
        }
        all.push_back(std::move(*next));
    }
    return all;
}

bool PumpUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

void PumpFor(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}
