/*
 * Keeps one process-wide sink pointer, without owning it, and forwards each record to it.
 */
#include "protocol/device_sink.h"

namespace {

IDeviceSink* g_sink = nullptr;

}  // namespace

void SetDeviceSink(IDeviceSink* sink) {
    g_sink = sink;
}

IDeviceSink* InstalledDeviceSink() {
    return g_sink;
}

void AddDevice(const DeviceInfo_tag& device) {
    if (g_sink != nullptr) {
        g_sink->AddDevice(device);
    }
}
