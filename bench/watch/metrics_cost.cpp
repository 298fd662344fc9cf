#include "bench/watch/metrics_cost.h"

#include <QElapsedTimer>
#include <QString>
#include <cstdio>
#include <cstring>

#include "protocol/watch/plant_watch.h"
#include "protocol/watch/watch_metrics.h"
#include "tools/cli/metrics_outputs.h"

namespace {

DeviceInfo_tag NumberedDevice(uint32_t n) {
    DeviceInfo_tag device;
    device.mac = {0x02,
                  0x00,
                  static_cast<uint8_t>(n >> 24),
                  static_cast<uint8_t>(n >> 16),
                  static_cast<uint8_t>(n >> 8),
                  static_cast<uint8_t>(n)};
    const uint8_t ip[4] = {10, static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                           static_cast<uint8_t>(n)};
    std::memcpy(&device.ip, ip, 4);
    device.version = {2, 0, static_cast<uint8_t>(n)};
    device.ipMode = static_cast<uint8_t>(n % 2);
    std::snprintf(reinterpret_cast<char*>(device.name.data()), 17, "MODULE_%06u", n);
    std::snprintf(reinterpret_cast<char*>(device.model.data()), 17, "VM-100");
    return device;
}

double MsSince(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

MetricsCost MeasureMetrics(size_t modules, const std::string& folder) {
    CPlantWatch watch(2, std::nullopt);
    const std::string interface = "lan1";
    for (size_t i = 0; i < modules; ++i) {
        watch.Answered(i, NumberedDevice(static_cast<uint32_t>(i)), interface);
    }
    watch.CycleCompleted(1'700'000'000'000);
    MetricsCost cost;
    QElapsedTimer timer;
    timer.start();
    const std::string text = WatchMetricsText(watch, {1'700'000'030'000, 30.0});
    cost.textMs = MsSince(timer);
    cost.bytes = text.size();
    timer.restart();
    QString reason;
    if (!ReplaceMetricsFile(QString::fromStdString(folder + "/vemo.prom"), text, reason)) {
        std::fprintf(stderr, "watch_bench: %s\n", reason.toLocal8Bit().constData());
    }
    cost.writeMs = MsSince(timer);
    return cost;
}
