#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "firmware/answer_requests.h"
#include "firmware/codec/firmware_image.h"
#include "firmware/codec/service_datagram.h"
#include "firmware/fetch_event_ring.h"
#include "firmware/requester_filter.h"
#include "platform/net/datagram_batch.h"

// One thread of the threaded firmware service: it waits on its own socket, answers every request
// from the shared image (read only, unchanged while it runs) and hands the fetch events to the
// owning thread through a ring of its own.
class CServiceWorker {
public:
    // Takes the bound, blocking socket; the thread starts at once.
    CServiceWorker(int socket, const FirmwareImage_tag& image, int index,
                   const CRequesterFilter* filter = nullptr);
    ~CServiceWorker();  // stops, joins, closes the socket
    CServiceWorker(const CServiceWorker&) = delete;
    CServiceWorker& operator=(const CServiceWorker&) = delete;

    // Asks the thread to end and wakes it; it may still hand over events until Finished.
    void RequestStop();
    bool Finished() const { return m_finished.load(std::memory_order_acquire); }
    void Join();
    // On the owning thread: gives the sink what the worker has handed over so far.
    size_t DrainTo(IFetchEventSink& sink) { return m_ring.DrainTo(sink); }
    // Requests this worker received so far, answered or dropped: how the kernel spread the load.
    uint64_t Received() const { return m_received.load(std::memory_order_relaxed); }
    // The thread's CPU time so far; negative once it has ended.
    double CpuSeconds();

private:
    static constexpr size_t kRingEvents = 16384;

    void Run(int index);
    void HandOver(std::span<const FetchEvent> events);

    int m_socket;
    CRequestAnswerer m_answerer;
    CFetchEventRing m_ring{kRingEvents};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::atomic<uint64_t> m_received{0};
    std::thread m_thread;
};
