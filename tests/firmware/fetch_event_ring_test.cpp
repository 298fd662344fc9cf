#include "firmware/fetch_event_ring.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// Keeps every event it is given, and how many spans they came in.
class RecordingEventSink : public IFetchEventSink {
public:
    void OnFetchEvents(std::span<const FetchEvent> batch) override {
        events.insert(events.end(), batch.begin(), batch.end());
        ++batches;
    }
    std::vector<FetchEvent> events;
    int batches = 0;
};

FetchEvent Numbered(uint32_t n) {
    FetchEvent event;
    event.percent = n;
    return event;
}

std::vector<FetchEvent> NumberedRun(uint32_t first, uint32_t count) {
    std::vector<FetchEvent> run;
    for (uint32_t n = first; n < first + count; ++n) {
        run.push_back(Numbered(n));
    }
    return run;
}

TEST(FetchEventRing, TakesOnlyWhatFitsAndGivesItBackInOrderAcrossTheWrap) {
    CFetchEventRing ring(6);  // rounded up to 8
    ASSERT_EQ(ring.Capacity(), 8u);
    RecordingEventSink sink;

    EXPECT_EQ(ring.Push(NumberedRun(0, 5)), 5u);
    EXPECT_EQ(ring.DrainTo(sink), 5u);
    EXPECT_EQ(ring.Push(NumberedRun(5, 10)), 8u) << "a full ring refuses the rest";
    EXPECT_EQ(ring.Push(NumberedRun(13, 1)), 0u);
    EXPECT_EQ(ring.DrainTo(sink), 8u);
    EXPECT_EQ(sink.batches, 3) << "the second drain wraps: two spans";
    EXPECT_EQ(ring.DrainTo(sink), 0u);
    EXPECT_EQ(sink.batches, 3) << "an empty ring calls the sink not at all";

    ASSERT_EQ(sink.events.size(), 13u);
    for (uint32_t n = 0; n < 13; ++n) {
        EXPECT_EQ(sink.events[n].percent, n);
    }
}

TEST(FetchEventRing, HandsEveryEventOverExactlyOnceBetweenTwoThreads) {
    constexpr uint32_t kEvents = 200000;
    CFetchEventRing ring(256);
    RecordingEventSink sink;
    std::thread producer([&ring] {
        uint32_t next = 0;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (next < kEvents && std::chrono::steady_clock::now() < giveUp) {
            const auto run = NumberedRun(next, std::min<uint32_t>(37, kEvents - next));
            next += static_cast<uint32_t>(ring.Push(run));
        }
    });
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sink.events.size() < kEvents && std::chrono::steady_clock::now() < giveUp) {
        ring.DrainTo(sink);
    }
    producer.join();
    ring.DrainTo(sink);

    ASSERT_EQ(sink.events.size(), kEvents);
    for (uint32_t n = 0; n < kEvents; ++n) {
        ASSERT_EQ(sink.events[n].percent, n) << "lost, repeated or reordered at " << n;
    }
}

}  // namespace
