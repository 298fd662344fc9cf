#include "firmware/service_status_sink.h"

namespace {
IServiceStatusSink* g_statusSink = nullptr;
}

void SetServiceStatusSink(IServiceStatusSink* sink) {
    g_statusSink = sink;
}

void ShowServiceStatus(std::string_view utf8Line) {
    if (g_statusSink) {
        g_statusSink->ShowServiceStatus(utf8Line);
    }
}

void ShowDeviceProgress(uint32_t ip, uint16_t port, uint32_t percent) {
    if (g_statusSink) {
        g_statusSink->OnDeviceProgress(ip, port, percent);
    }
}
