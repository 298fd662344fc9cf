#pragma once

#include <cstdint>
#include <future>
#include <thread>

class QEventLoop;
struct FirmwareImage_tag;

// The window's firmware service, run by an update job on its own Qt event loop on a thread of its
// own, serving the image. Its status lines go to a sink as cheap as the main window's.
class CServiceThread {
public:
    explicit CServiceThread(const FirmwareImage_tag& image);  // returns once the service listens
    ~CServiceThread();
    CServiceThread(const CServiceThread&) = delete;
    CServiceThread& operator=(const CServiceThread&) = delete;

    uint16_t port() const { return m_port; }
    bool running() const { return m_port != 0; }
    // Stops the service; answers the CPU seconds its thread used while it ran.
    double Stop();

private:
    void Run(std::promise<uint16_t> started);

    const FirmwareImage_tag& m_image;
    std::thread m_thread;
    QEventLoop* m_loop = nullptr;
    uint16_t m_port = 0;
    double m_cpuSeconds = 0;
};
