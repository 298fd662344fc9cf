#pragma once

#include <cstdint>
#include <future>
#include <thread>

class QEventLoop;

// The floor for any server on a Qt event loop: a socket notifier that answers every waiting
// datagram with 523 fixed bytes and does no protocol work, on a loop of its own thread, as the
// firmware service runs on the user-interface thread's loop.
class CQtLoopServer {
public:
    CQtLoopServer();  // returns once it listens
    ~CQtLoopServer();
    CQtLoopServer(const CQtLoopServer&) = delete;
    CQtLoopServer& operator=(const CQtLoopServer&) = delete;

    uint16_t port() const { return m_port; }
    // Stops the loop; answers the CPU seconds its thread used while it ran.
    double Stop();

private:
    void Run(std::promise<uint16_t> started);

    std::thread m_thread;
    QEventLoop* m_loop = nullptr;
    uint16_t m_port = 0;
    double m_cpuSeconds = 0;
};
