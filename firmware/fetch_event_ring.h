#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <span>

#include "firmware/fetch_event.h"

// Hands fetch events from one worker thread to the thread that owns the bookkeeping without a
// lock: one producer pushes, one consumer drains, each moving only its own index.
class CFetchEventRing {
public:
    explicit CFetchEventRing(size_t capacityPowerOfTwo);
    CFetchEventRing(const CFetchEventRing&) = delete;
    CFetchEventRing& operator=(const CFetchEventRing&) = delete;

    // Producer: copies as many of the events as there is room for; answers how many.
    size_t Push(std::span<const FetchEvent> events);
    // Consumer: gives everything pushed so far to the sink, in order (in at most two spans, as the
    // events lie in the ring), then frees the room. Answers the number of events given.
    size_t DrainTo(IFetchEventSink& sink);

    size_t Capacity() const { return m_mask + 1; }

private:
    static constexpr size_t kLine = 64;  // apart, so that the two threads do not share a line

    std::unique_ptr<FetchEvent[]> m_slots;
    size_t m_mask;
    alignas(kLine) std::atomic<size_t> m_written{0};  // moved by the producer only
    alignas(kLine) std::atomic<size_t> m_read{0};     // moved by the consumer only
};
