#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "protocol/device_socket.h"

// A UDP socket on 127.0.0.1 at a port the system picks, standing in for the devices' group so
// that a test sees exactly what a device socket sent.
class LoopbackCapture {
public:
    LoopbackCapture() : m_fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof m_address;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&m_address), &length);
    }
    ~LoopbackCapture() { close(m_fd); }
    LoopbackCapture(const LoopbackCapture&) = delete;
    LoopbackCapture& operator=(const LoopbackCapture&) = delete;

    // Every datagram waiting now; loopback delivers before sendto returns.
    std::vector<std::vector<uint8_t>> Take() {
        std::vector<std::vector<uint8_t>> datagrams;
        for (int i = 0; i < 1000; ++i) {
            std::vector<uint8_t> buffer(2048);
            const ssize_t n = recv(m_fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (n < 0) {
                break;
            }
            buffer.resize(static_cast<size_t>(n));
            datagrams.push_back(std::move(buffer));
        }
        return datagrams;
    }

    // A device socket bound on loopback whose group sends come here; what it reads goes to sink.
    CDeviceSocket* NewDeviceSocket(IDeviceSink& sink) const {
        auto* device = new CDeviceSocket(sink);
        device->Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1");
        device->m_dest = m_address;
        return device;
    }

private:
    int m_fd;
    sockaddr_in m_address{};
};
