#include "firmware/service_worker.h"

#include <chrono>
#include <ctime>
#include <string>

#include "platform/net/port_group.h"
#include "platform/thread/worker_thread.h"

namespace {

// The owner drains every ring many times a second; a ring is full only while the owner is held
// up, and then the worker waits for room rather than lose an event, for at most this long.
constexpr auto kRoomPatience = std::chrono::seconds(5);
constexpr auto kRoomPoll = std::chrono::milliseconds(1);
constexpr int kSinglesBeforeLooking = 8;

}  // namespace

CServiceWorker::CServiceWorker(int socket, const FirmwareImage_tag& image, int index,
                               const CRequesterFilter* filter)
    : m_socket(socket), m_answerer(image, filter), m_thread(&CServiceWorker::Run, this, index) {}

CServiceWorker::~CServiceWorker() {
    RequestStop();
    Join();
    CloseSocket(m_socket);
}

void CServiceWorker::RequestStop() {
    m_stop.store(true, std::memory_order_release);
    // Wakes a receive that is waiting; the socket's receive timeout bounds the wait otherwise.
    WakeWaitingReceive(m_socket);
}

void CServiceWorker::Join() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

double CServiceWorker::CpuSeconds() {
    return ThreadCpuSeconds(m_thread);
}

void CServiceWorker::Run(int index) {
    const std::string name = "vemo-service-" + std::to_string(index);
    NameThisThread(name);
    // A lone device leaves one request waiting at a time: a one-slot wait takes it without
    // looking for a second. A batch wait that finds a single request goes back to those, and
    // every few single requests a batch wait looks whether more are queued.
    int singles = 0;
    while (!m_stop.load(std::memory_order_acquire)) {
        CDatagramBatch& batch =
            singles < kSinglesBeforeLooking ? m_answerer.One() : m_answerer.Many();
        const int count = batch.ReceiveWaiting(m_socket);
        if (count <= 0) {
            continue;
        }
        m_received.fetch_add(static_cast<uint64_t>(count), std::memory_order_relaxed);
        HandOver(m_answerer.AnswerAndSend(batch, count, m_socket));
        singles =
            count > 1 ? kSinglesBeforeLooking : (&batch == &m_answerer.One() ? singles + 1 : 0);
    }
    m_finished.store(true, std::memory_order_release);
}

void CServiceWorker::HandOver(std::span<const FetchEvent> events) {
    std::span<const FetchEvent> rest = events;
    const auto giveUp = std::chrono::steady_clock::now() + kRoomPatience;
    while (!rest.empty()) {
        rest = rest.subspan(m_ring.Push(rest));
        if (rest.empty() || std::chrono::steady_clock::now() > giveUp) {
            return;
        }
        std::this_thread::sleep_for(kRoomPoll);
    }
}
