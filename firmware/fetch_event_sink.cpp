#include "firmware/fetch_event_sink.h"

namespace {
IFetchEventSink* g_fetchSink = nullptr;
}

void SetFetchEventSink(IFetchEventSink* sink) {
    g_fetchSink = sink;
}

IFetchEventSink* FetchEventSink() {
    return g_fetchSink;
}

void ReportFetchEvents(std::span<const FetchEvent> events) {
    if (g_fetchSink != nullptr && !events.empty()) {
        g_fetchSink->OnFetchEvents(events);
    }
}
