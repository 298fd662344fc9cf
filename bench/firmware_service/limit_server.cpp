/*
 * Answers datagrams on a loopback socket from one thread and measures that thread's CPU time. The
 * constructor binds the socket and starts the thread; Stop wakes it with a 1-byte datagram and
 * joins it. The CPU figure is written by the thread as it ends and read after the join, so it
 * needs no lock.
 */
#include "bench/firmware_service/limit_server.h"

#include <arpa/inet.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>

namespace {
constexpr size_t kStopSize = 1;  // a 1-byte datagram ends the serve loop
}

double ThreadCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

CLimitServer::CLimitServer() {
    m_fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at 0, so the kernel picks a free one, and getsockname then tells which.
    bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    socklen_t length = sizeof local;
    getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &length);
    m_port = ntohs(local.sin_port);
    // Started last, because Serve uses m_fd at once.
    m_thread = std::thread(&CLimitServer::Serve, this);
}

CLimitServer::~CLimitServer() {
    Stop();
    close(m_fd);
}

double CLimitServer::Stop() {
    // A second call, such as the destructor's after an explicit Stop, finds nothing to join and
    // answers the stored figure.
    if (m_thread.joinable()) {
        const int poke = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(m_port);
        const uint8_t stop = 0;
        sendto(poke, &stop, kStopSize, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        close(poke);
        m_thread.join();
    }
    return m_cpuSeconds;
}

void CLimitServer::Serve() {
    std::array<uint8_t, 2048> request;
    const std::array<uint8_t, kLimitReplySize> reply{};
    const double cpuAtStart = ThreadCpuSeconds();
    for (;;) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = recvfrom(m_fd, request.data(), request.size(), 0,
                                   reinterpret_cast<sockaddr*>(&from), &fromLength);
        // Exactly one byte means stop, so a client's request must have another size; its content
        // is not looked at.
        if (n < 0 || n == static_cast<ssize_t>(kStopSize)) {
            break;
        }
        sendto(m_fd, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&from),
               fromLength);
    }
    // Must be taken on this thread, since RUSAGE_THREAD covers the caller alone.
    m_cpuSeconds = ThreadCpuSeconds() - cpuAtStart;
}
