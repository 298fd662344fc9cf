#include "firmware/progress_line.h"

#include <cstdio>

std::string_view FormatProgressLine(uint32_t ip, uint32_t percent, ProgressLineBuffer& buffer) {
    const auto* octet = reinterpret_cast<const uint8_t*>(&ip);
    const int length =
        percent >= 100 ? std::snprintf(buffer.data(), buffer.size(), "设备[%d.%d.%d.%d]升级完成",
                                       octet[0], octet[1], octet[2], octet[3])
                       : std::snprintf(buffer.data(), buffer.size(), "设备[%d.%d.%d.%d]升级中 %u",
                                       octet[0], octet[1], octet[2], octet[3], percent);
    // The longest line is well under the buffer, so the count is never cut.
    return {buffer.data(), static_cast<size_t>(length)};
}

void ReportFetchProgress(std::span<const FetchEvent> events, IServiceStatusSink& sink) {
    ProgressLineBuffer buffer;
    for (const FetchEvent& event : events) {
        if (event.kind == FetchEventKind::Header || event.kind == FetchEventKind::Unserved ||
            event.percent >= 100) {
            continue;
        }
        sink.ShowServiceStatus(FormatProgressLine(event.ip, event.percent, buffer));
        sink.OnDeviceProgress(event.ip, event.port, event.percent);
    }
}

void ReportFetchDone(uint32_t ip, uint16_t port, IServiceStatusSink& sink) {
    ProgressLineBuffer buffer;
    sink.ShowServiceStatus(FormatProgressLine(ip, 100, buffer));
    sink.OnDeviceProgress(ip, port, 100);
}
