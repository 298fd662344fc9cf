#pragma once

#include <cstdint>
#include <future>
#include <thread>

class QEventLoop;
struct FirmwareImage_tag;

// The threaded firmware service on loopback, owned by a Qt event loop on a thread of its own as
// the command-line tool's main thread owns it, serving the image. Its fetch
// events go to a sink that only counts them.
class CPoolThread {
public:
    // Returns once the service listens.
    CPoolThread(const FirmwareImage_tag& image, unsigned threads);
    ~CPoolThread();
    CPoolThread(const CPoolThread&) = delete;
    CPoolThread& operator=(const CPoolThread&) = delete;

    uint16_t port() const { return m_port; }
    // Stops the service; answers the CPU seconds its workers and its owning thread used.
    double Stop();
    // Fetch events delivered to the owning thread; valid after Stop.
    uint64_t events() const { return m_events; }

private:
    void Run(unsigned threads, std::promise<uint16_t> started);

    const FirmwareImage_tag& m_image;
    std::thread m_thread;
    QEventLoop* m_loop = nullptr;
    uint16_t m_port = 0;
    double m_cpuSeconds = 0;
    uint64_t m_events = 0;
};
