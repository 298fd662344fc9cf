#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <span>

#include "firmware/codec/service_datagram.h"
#include "firmware/fetch_event.h"

// The firmware service's fetch events leave it through this seam, as its status lines leave
// through the status sink: the window's report list and vemo-cli's update plug in here.
void SetFetchEventSink(IFetchEventSink* sink);  // null: events are dropped
IFetchEventSink* FetchEventSink();
void ReportFetchEvents(std::span<const FetchEvent> events);

// What the bookkeeping sees of one answer to a request from `from` that arrived on ifIndex;
// false when the answer is no step of a fetch (a dropped request, an unanswered header request).
bool FetchEventOf(const ServiceAnswer& answer, const sockaddr_in& from, uint32_t ifIndex,
                  FetchEvent& event);
