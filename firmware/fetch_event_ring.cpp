#include "firmware/fetch_event_ring.h"

#include <algorithm>
#include <bit>

CFetchEventRing::CFetchEventRing(size_t capacityPowerOfTwo)
    : m_slots(std::make_unique<FetchEvent[]>(std::bit_ceil(capacityPowerOfTwo))),
      m_mask(std::bit_ceil(capacityPowerOfTwo) - 1) {}

size_t CFetchEventRing::Push(std::span<const FetchEvent> events) {
    const size_t written = m_written.load(std::memory_order_relaxed);
    const size_t read = m_read.load(std::memory_order_acquire);
    const size_t count = std::min(events.size(), Capacity() - (written - read));
    for (size_t i = 0; i < count; ++i) {
        m_slots[(written + i) & m_mask] = events[i];
    }
    m_written.store(written + count, std::memory_order_release);
    return count;
}

size_t CFetchEventRing::DrainTo(IFetchEventSink& sink) {
    const size_t read = m_read.load(std::memory_order_relaxed);
    const size_t written = m_written.load(std::memory_order_acquire);
    const size_t count = written - read;
    if (count == 0) {
        return 0;
    }
    const size_t first = read & m_mask;
    const size_t untilWrap = std::min(count, Capacity() - first);
    sink.OnFetchEvents({m_slots.get() + first, untilWrap});
    if (untilWrap < count) {
        sink.OnFetchEvents({m_slots.get(), count - untilWrap});
    }
    m_read.store(written, std::memory_order_release);
    return count;
}
