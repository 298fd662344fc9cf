#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "firmware/fetch_event.h"
#include "firmware/service_status_sink.h"

using ProgressLineBuffer = std::array<char, 100>;

// The status line for one answered piece request, composed in the caller's buffer (UTF-8):
// "设备[a.b.c.d]升级中 p" below 100 percent, "设备[a.b.c.d]升级完成" from 100 on.
// ip is in network byte order.
std::string_view FormatProgressLine(uint32_t ip, uint32_t percent, ProgressLineBuffer& buffer);

// The one place progress is made from fetch events: each answered piece request below the end
// gives its line and its per-device progress, in order. Header requests give none, and neither
// does the end: a module is complete only once its fetch is done (ReportFetchDone).
void ReportFetchProgress(std::span<const FetchEvent> events, IServiceStatusSink& sink);
// The completion line and progress of 100 for a fetch that is done. ip in network byte order.
void ReportFetchDone(uint32_t ip, uint16_t port, IServiceStatusSink& sink);
