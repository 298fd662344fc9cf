#include "firmware/service_pool.h"

#include <sched.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "firmware/service_worker.h"
#include "platform/net/receive_options.h"

namespace {

// Often enough that progress looks live and a ring never fills at full rate.
constexpr int kDrainIntervalMs = 20;
// How long a waiting receive may keep a worker from seeing that it is asked to stop.
constexpr int kReceiveTimeoutMs = 250;
constexpr auto kStopPatience = std::chrono::seconds(10);

sockaddr_in Address(uint32_t address, uint16_t port) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = address;
    local.sin_port = htons(port);
    return local;
}

// The port a socket of no group can have at the moment: so the pool never joins a group of
// sockets some other program holds on that port, which SO_REUSEPORT alone would allow.
uint16_t FreePort(uint32_t address, uint16_t port) {
    const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0) {
        return 0;
    }
    sockaddr_in local = Address(address, port);
    socklen_t length = sizeof local;
    const bool bound =
        ::bind(probe, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&local), &length) == 0;
    ::close(probe);
    return bound ? ntohs(local.sin_port) : 0;
}

uint16_t ChoosePort(const ServicePortChoice& choice) {
    const uint16_t port = FreePort(choice.address, choice.port);
    if (port != 0 || !choice.fallBackToAny || choice.port == 0) {
        return port;
    }
    return FreePort(choice.address, 0);
}

// A blocking socket in the port's group that tells each datagram's arrival interface; -1 when
// any step fails.
int WorkerSocket(uint32_t address, uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    const int on = 1;
    const timeval timeout{0, kReceiveTimeoutMs * 1000};
    const sockaddr_in local = Address(address, port);
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0 ||
        !EnableArrivalInterface(fd) ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

unsigned DefaultServiceThreads() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                          ? CPU_COUNT(&allowed)
                          : static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(static_cast<unsigned>(cores), 1u, CServicePool::kDefaultThreadsMax);
}

CServicePool::CServicePool(const FirmwareImage_tag* image, IFetchEventSink& sink)
    : m_image(image), m_sink(sink) {
    QObject::connect(&m_drainTimer, &QTimer::timeout, [this] { DeliverEvents(); });
}

CServicePool::~CServicePool() {
    Stop();
}

bool CServicePool::Start(const ServicePortChoice& choice, unsigned threads) {
    if (Running() || threads < 1 || threads > kMaxThreads) {
        return false;
    }
    const uint16_t port = ChoosePort(choice);
    if (port == 0 || !StartWorkers(choice, port, threads)) {
        Stop();
        return false;
    }
    m_port = port;
    m_drainTimer.start(kDrainIntervalMs);
    return true;
}

// Every socket is bound before any thread starts, so a failed start answers no request.
bool CServicePool::StartWorkers(const ServicePortChoice& choice, uint16_t port, unsigned threads) {
    std::vector<int> sockets;
    for (unsigned i = 0; i < threads; ++i) {
        const int fd = WorkerSocket(choice.address, port);
        if (fd < 0) {
            for (const int bound : sockets) {
                ::close(bound);
            }
            return false;
        }
        sockets.push_back(fd);
    }
    for (size_t i = 0; i < sockets.size(); ++i) {
        m_workers.push_back(
            std::make_unique<CServiceWorker>(sockets[i], m_image, static_cast<int>(i)));
    }
    return true;
}

void CServicePool::Stop() {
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
