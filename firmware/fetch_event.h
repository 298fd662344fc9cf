#pragma once

#include <cstdint>
#include <span>

// What the firmware service can see of one answered request, for the per-module bookkeeping: the
// interface the request arrived on, who sent it, and how far the fetch has come.
enum class FetchEventKind : uint8_t {
    Header,    // a header request was answered
    Piece,     // a piece request was answered; percent is that piece's progress
    PastEnd,   // a piece request beyond the image's end: the fetch cannot succeed
    Unserved,  // a valid request from a requester the service does not answer: nothing was sent
};

struct FetchEvent {
    uint32_t ifIndex = 0;  // arrival interface (IP_PKTINFO); 0 when unknown
    uint32_t ip = 0;       // requester, network byte order
    uint16_t port = 0;     // requester, host order
    FetchEventKind kind = FetchEventKind::Header;
    uint32_t percent = 0;
};

// Receives the service's fetch events in arrival order, a batch at a time, on the thread that
// owns the bookkeeping.
class IFetchEventSink {
public:
    virtual ~IFetchEventSink() = default;
    virtual void OnFetchEvents(std::span<const FetchEvent> events) = 0;
};
