#pragma once

#include <cstddef>
#include <cstdint>
#include <thread>

constexpr size_t kLimitRequestSize = 11;
constexpr size_t kLimitReplySize = 523;

// The machine's limit for this exchange: one thread that waits for a datagram and answers it
// with 523 fixed bytes, doing no protocol work at all.
class CLimitServer {
public:
    CLimitServer();
    ~CLimitServer();  // stops the thread
    CLimitServer(const CLimitServer&) = delete;
    CLimitServer& operator=(const CLimitServer&) = delete;

    uint16_t port() const { return m_port; }
    // The server thread's CPU time so far, in seconds, as it last measured it; valid after Stop.
    double Stop();

private:
    void Serve();

    int m_fd = -1;
    uint16_t m_port = 0;
    double m_cpuSeconds = 0;
    std::thread m_thread;
};

double ThreadCpuSeconds();  // getrusage(RUSAGE_THREAD): user plus system time of the caller
