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

bool FetchEventOf(const ServiceAnswer& answer, const sockaddr_in& from, uint32_t ifIndex,
                  FetchEvent& event) {
    if (!answer.header && !answer.progressLine) {
        return false;
    }
    event.ifIndex = ifIndex;
    event.ip = from.sin_addr.s_addr;
    event.port = ntohs(from.sin_port);
    event.step = answer.header    ? FetchStep::Header
                 : answer.pastEnd ? FetchStep::PastEnd
                                  : FetchStep::Piece;
    event.percent = answer.percent;
    return true;
}
