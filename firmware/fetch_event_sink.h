#pragma once

#include <span>

#include "firmware/fetch_event.h"

// The firmware service's fetch events leave it through this seam, as its status lines leave
// through the status sink: the window's report list and vemo-cli's update plug in here.
void SetFetchEventSink(IFetchEventSink* sink);  // null: events are dropped
IFetchEventSink* FetchEventSink();
void ReportFetchEvents(std::span<const FetchEvent> events);
