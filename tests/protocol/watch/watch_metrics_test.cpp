// The metrics as a scrape reads them: one series per module, labels escaped, the plant's counts.
#include "protocol/watch/watch_metrics.h"

#include <gtest/gtest.h>

#include <cstring>

#include "protocol/codec/device_info_text.h"

namespace {

DeviceInfo_tag Module(uint8_t last, const char* ip, const char* name) {
    DeviceInfo_tag device;
    device.mac = {0x02, 0x00, 0x31, 0x00, 0x00, last};
    device.ipMode = 1;
    EXPECT_TRUE(ParseIp(ip, device.ip));
    EXPECT_TRUE(ParseIp("255.255.0.0", device.mask));
    std::memcpy(device.name.data(), name, std::strlen(name));
    std::memcpy(device.model.data(), "VM100", 5);
    device.version = {2, 1, 0};
    return device;
}

bool Holds(const std::string& text, const std::string& line) {
    return text.find(line + "\n") != std::string::npos;
}

TEST(WatchMetrics, EveryModuleHasItsSeriesAndThePlantItsCounts) {
    const DeviceInfo_tag a = Module(1, "10.0.0.11", "Press_1");
    const DeviceInfo_tag b = Module(2, "10.0.0.11", "A\"b\\c");  // a conflict with a
    PlantRow planned{2, a.mac, "", 1, a.ip, a.mask, a.gateway, std::string("Other"), "VM100"};
    PlantRow gone{3, {0x02, 0x00, 0x31, 0x00, 0x00, 7}, "lan1", 0, 0, 0, 0, std::nullopt, ""};
    // Two rows for one gone module: one series still.
    CPlantWatch watch(1, std::vector<PlantRow>{planned, gone, gone});
    watch.Answered(0, a, "lan1");
    watch.Answered(1, b, "lan1");
    watch.Answered(2, a, "lan2");  // one MAC on two links: two modules, one drift series
    watch.CycleCompleted(1'800'000'000'000);
    watch.Answered(0, a, "lan1");
    watch.Answered(1, b, "lan1");
    watch.CycleCompleted(1'800'000'030'000);
    const std::string text = WatchMetricsText(watch, {1'800'000'030'250, 29.5});
    for (const std::string& line : {
             std::string("# TYPE vemo_module_up gauge"),
             std::string("vemo_module_up{interface=\"lan1\",mac=\"02:00:31:00:00:01\"} 1"),
             std::string("vemo_module_up{interface=\"lan2\",mac=\"02:00:31:00:00:01\"} 0"),
             std::string("vemo_module_up{interface=\"lan1\",mac=\"02:00:31:00:00:07\"} 0"),
             std::string(
                 "vemo_module_info{interface=\"lan1\",mac=\"02:00:31:00:00:02\","
                 "ip=\"10.0.0.11\",name=\"A\\\"b\\\\c\",model=\"VM100\",version=\"2.1.0\"} 1"),
             std::string("vemo_module_drift{mac=\"02:00:31:00:00:01\",field=\"name\"} 1"),
             std::string("vemo_modules 4"),
             std::string("vemo_conflicts 2"),
             std::string("vemo_last_cycle_timestamp_seconds 1800000030.250"),
             std::string("vemo_cycle_duration_seconds 29.500"),
         }) {
        EXPECT_TRUE(Holds(text, line)) << line << "\nin:\n" << text;
    }
    size_t drift = 0;
    for (size_t at = text.find("vemo_module_drift{"); at != std::string::npos;
         at = text.find("vemo_module_drift{", at + 1)) {
        ++drift;
    }
    EXPECT_EQ(drift, 1u) << text;
    EXPECT_EQ(text.back(), '\n');
}

}  // namespace
