#pragma once

#include "platform/net/socket_api.h"

#include <QTimer>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "firmware/codec/firmware_image.h"
#include "firmware/codec/service_datagram.h"
#include "firmware/fetch_event.h"
#include "firmware/firmware_service.h"
#include "firmware/requester_filter.h"

class CServiceWorker;

// The number of service threads when none is asked for: the cores this process may run on, at
// most CServicePool::kDefaultThreadsMax.
unsigned DefaultServiceThreads();

// The firmware service on several threads for the command-line tool: one worker per thread, each
// with a socket of its own on the same port (SO_REUSEPORT, so the kernel spreads the requesters
// over them), all answering from the one image. The fetch events reach the sink on the thread
// that made the pool, a batch at a time, from a timer of that thread's event loop.
class CServicePool : public IFirmwareService {
public:
    static constexpr unsigned kMaxThreads = 64;
    static constexpr unsigned kDefaultThreadsMax = 4;

    // The image (and the filter, when given) must outlive the pool; the image stays unchanged
    // while it runs. Whom it answers: filter, which its threads read on every request; null:
    // everyone.
    CServicePool(const FirmwareImage_tag& image, IFetchEventSink& sink,
                 const CRequesterFilter* filter = nullptr);
    ~CServicePool() override;  // stops
    CServicePool(const CServicePool&) = delete;
    CServicePool& operator=(const CServicePool&) = delete;

    // Binds every worker's socket and starts the threads (1 to kMaxThreads); false, with nothing
    // left running, when the port cannot be had or a thread's socket not made.
    bool Start(const ServicePortChoice& choice, unsigned threads);
    // Ends every thread; the sink has every event of every answered request when it returns.
    void Stop() override;

    bool Running() const { return !m_workers.empty(); }
    uint16_t BoundPort() const override { return m_port; }
    size_t ThreadCount() const { return m_workers.size(); }
    // What each thread has done so far: datagrams received, CPU seconds used.
    struct ThreadLoad {
        uint64_t received = 0;
        double cpuSeconds = 0;
    };
    std::vector<ThreadLoad> LoadByThread() const;

    // Gives the sink what the workers have handed over so far; the timer calls it too.
    void DeliverEvents();

private:
    bool StartWorkers(const ServicePortChoice& choice, uint16_t port, unsigned threads);

    const FirmwareImage_tag& m_image;
    IFetchEventSink& m_sink;
    const CRequesterFilter* m_filter;
    std::vector<std::unique_ptr<CServiceWorker>> m_workers;
    QTimer m_drainTimer;
    uint16_t m_port = 0;
};
