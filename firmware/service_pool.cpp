#include "firmware/service_pool.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "firmware/firmware_logging.h"
#include "firmware/service_worker.h"
#include "platform/net/port_group.h"
#include "platform/thread/worker_thread.h"

namespace {

// Often enough that progress looks live and a ring never fills at full rate.
constexpr int kDrainIntervalMs = 20;
// How long a waiting receive may keep a worker from seeing that it is asked to stop.
constexpr int kReceiveTimeoutMs = 250;
constexpr auto kStopPatience = std::chrono::seconds(10);

}  // namespace

unsigned DefaultServiceThreads() {
    return std::clamp(std::min(UsableCores(), MaxSocketsPerPort()), 1u,
                      CServicePool::kDefaultThreadsMax);
}

CServicePool::CServicePool(const FirmwareImage_tag& image, IFetchEventSink& sink,
                           const CRequesterFilter* filter)
    : m_image(image), m_sink(sink), m_filter(filter) {
    QObject::connect(&m_drainTimer, &QTimer::timeout, [this] { DeliverEvents(); });
}

CServicePool::~CServicePool() {
    Stop();
}

bool CServicePool::Start(const ServicePortChoice& choice, unsigned threads) {
    if (Running() || threads < 1 || threads > kMaxThreads) {
        return false;
    }
    const uint16_t port = BindPreferredOrAny(
        choice, [&choice](uint16_t wanted) { return FreePort(choice.address, wanted); });
    if (port == 0 || !StartWorkers(choice, port, threads)) {
        qCInfo(lcFirmware) << "the service could not start on port" << choice.port;
        Stop();
        return false;
    }
    qCInfo(lcFirmware) << "the service started on port" << port << "with" << threads << "thread(s)";
    m_port = port;
    m_drainTimer.start(kDrainIntervalMs);
    return true;
}

// Every socket is bound before any thread starts, so a failed start answers no request.
bool CServicePool::StartWorkers(const ServicePortChoice& choice, uint16_t port, unsigned threads) {
    std::vector<int> sockets;
    for (unsigned i = 0; i < threads; ++i) {
        const int fd = OpenPortGroupSocket(choice.address, port, kReceiveTimeoutMs);
        if (fd < 0) {
            for (const int bound : sockets) {
                CloseSocket(bound);
            }
            return false;
        }
        sockets.push_back(fd);
    }
    for (size_t i = 0; i < sockets.size(); ++i) {
        m_workers.push_back(
            std::make_unique<CServiceWorker>(sockets[i], m_image, static_cast<int>(i), m_filter));
    }
    return true;
}

void CServicePool::Stop() {
    if (Running()) {
        qCInfo(lcFirmware) << "the service stopped";
    }
    m_drainTimer.stop();
    for (const auto& worker : m_workers) {
        worker->RequestStop();
    }
    // A worker may be waiting for room to hand over its last batch.
    const auto giveUp = std::chrono::steady_clock::now() + kStopPatience;
    while (std::chrono::steady_clock::now() < giveUp &&
           !std::all_of(m_workers.begin(), m_workers.end(),
                        [](const auto& worker) { return worker->Finished(); })) {
        DeliverEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (const auto& worker : m_workers) {
        worker->Join();
    }
    DeliverEvents();
    m_workers.clear();
    m_port = 0;
}

void CServicePool::DeliverEvents() {
    for (const auto& worker : m_workers) {
        worker->DrainTo(m_sink);
    }
}

std::vector<CServicePool::ThreadLoad> CServicePool::LoadByThread() const {
    std::vector<ThreadLoad> load;
    for (const auto& worker : m_workers) {
        load.push_back({worker->Received(), worker->CpuSeconds()});
    }
    return load;
}
