// The watch's rules on a stepped cycle: each change said once, at the end of the cycle that saw
// it; silence after K missed cycles; conflicts per interface; drift, missing and unplanned
// against a plan.
#include "protocol/watch/plant_watch.h"

#include <gtest/gtest.h>

#include <cstring>

#include "protocol/codec/device_info_text.h"

namespace {

uint32_t Ip(const char* text) {
    uint32_t ip = 0;
    EXPECT_TRUE(ParseIp(text, ip)) << text;
    return ip;
}

DeviceInfo_tag Module(uint8_t last, const char* ip, const char* name = "M") {
    DeviceInfo_tag device;
    device.mac = {0x02, 0x00, 0x31, 0x00, 0x00, last};
    device.ipMode = 1;
    device.ip = Ip(ip);
    device.mask = Ip("255.255.255.0");
    device.gateway = Ip("10.0.0.1");
    std::memcpy(device.name.data(), name, std::strlen(name));
    std::memcpy(device.model.data(), "VM100", 5);
    device.version = {1, 0, 0};
    return device;
}

std::string MacText(uint8_t last) {
    return FormatMac(Module(last, "10.0.0.1").mac);
}

PlantRow RowOf(const DeviceInfo_tag& device, int line, const std::string& interface = {}) {
    return {line,
            device.mac,
            interface,
            device.ipMode,
            device.ip,
            device.mask,
            device.gateway,
            TextField(device.name),
            TextField(device.model)};
}

// "kind mac" for each event of a cycle, so that a test reads as the lines it expects.
std::vector<std::string> Said(const std::vector<WatchEvent>& events) {
    std::vector<std::string> said;
    for (const WatchEvent& event : events) {
        std::string line = WatchEventKey(event.kind);
        if (!event.mac.empty()) {
            line += ' ' + event.mac;
        }
        for (const std::string& mac : event.macs) {
            line += ' ' + mac;
        }
        if (!event.field.empty()) {
            line += ' ' + event.field + ' ' + event.from + "->" + event.to;
        }
        said.push_back(line);
    }
    return said;
}

using Lines = std::vector<std::string>;

// A watch over the records given to Cycle: each one answers once in that cycle, on lan1 unless
// it says otherwise.
class Watch {
public:
    explicit Watch(uint32_t silentAfter = 2, std::optional<std::vector<PlantRow>> plan = {})
        : m_watch(silentAfter, std::move(plan)) {}

    struct Answer {
        size_t record;
        DeviceInfo_tag device;
        std::string interface = "lan1";
    };
    Lines Cycle(const std::vector<Answer>& answers) {
        for (const Answer& answer : answers) {
            m_watch.Answered(answer.record, answer.device, answer.interface);
        }
        m_ms += 30000;
        return Said(m_watch.CycleCompleted(m_ms));
    }
    std::vector<WatchEvent> CycleEvents(const std::vector<Answer>& answers) {
        for (const Answer& answer : answers) {
            m_watch.Answered(answer.record, answer.device, answer.interface);
        }
        m_ms += 30000;
        return m_watch.CycleCompleted(m_ms);
    }
    const CPlantWatch& Rules() const { return m_watch; }

private:
    CPlantWatch m_watch;
    int64_t m_ms = 1'800'000'000'000;
};

TEST(PlantWatch, AModuleIsSilentAfterKMissedCyclesOnceAndReturnsOnce) {
    const DeviceInfo_tag a = Module(1, "10.0.0.11");
    for (const uint32_t k : {1u, 2u, 3u}) {
        SCOPED_TRACE(k);
        Watch watch(k);
        EXPECT_EQ(watch.Cycle({{0, a}}), (Lines{"appeared " + MacText(1)}));
        for (uint32_t missed = 1; missed < k; ++missed) {
            EXPECT_EQ(watch.Cycle({}), Lines{}) << "missed " << missed;
        }
        EXPECT_EQ(watch.Cycle({}), (Lines{"silent " + MacText(1)}));
        EXPECT_EQ(watch.Cycle({}), Lines{});
        EXPECT_EQ(watch.Cycle({{0, a}}), (Lines{"returned " + MacText(1)}));
        EXPECT_EQ(watch.Cycle({{0, a}}), Lines{});
    }
}

TEST(PlantWatch, AModuleMissingFewerCyclesThanKSaysNothing) {
    const DeviceInfo_tag a = Module(1, "10.0.0.11");
    Watch watch(2);
    watch.Cycle({{0, a}});
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(watch.Cycle({}), Lines{});
        EXPECT_EQ(watch.Cycle({{0, a}}), Lines{});
    }
}

TEST(PlantWatch, ChangesWithinACycleAreSaidOnceAsTheCycleLeavesThem) {
    const DeviceInfo_tag a = Module(1, "10.0.0.11", "Press_1");
    DeviceInfo_tag moved = a;
    moved.ip = Ip("10.0.0.77");
    DeviceInfo_tag renamed = moved;
    renamed.name.fill(0);
    std::memcpy(renamed.name.data(), "Press_9", 7);
    renamed.version = {1, 0, 1};
    Watch watch;
    watch.Cycle({{0, a}});
    // Moved and moved back within one cycle: nothing to say.
    EXPECT_EQ(watch.Cycle({{0, moved}, {0, a}}), Lines{});
    const std::vector<WatchEvent> events = watch.CycleEvents({{0, moved}, {0, renamed}});
    EXPECT_EQ(Said(events), (Lines{"address-changed " + MacText(1), "name-changed " + MacText(1),
                                   "version-changed " + MacText(1)}));
    EXPECT_EQ(events[0].from, "static 10.0.0.11 mask 255.255.255.0 gateway 10.0.0.1");
    EXPECT_EQ(events[0].to, "static 10.0.0.77 mask 255.255.255.0 gateway 10.0.0.1");
    EXPECT_EQ(events[0].ip, "10.0.0.77");
    EXPECT_EQ(events[1].from, "Press_1");
    EXPECT_EQ(events[1].to, "Press_9");
    EXPECT_EQ(events[2].from, "1.0.0");
    EXPECT_EQ(events[2].to, "1.0.1");
    EXPECT_EQ(watch.Cycle({{0, renamed}}), Lines{});
}

TEST(PlantWatch, ASecondMacOnAStaticAddressIsAConflictOnItsInterfaceOnly) {
    const DeviceInfo_tag a = Module(1, "10.0.0.11");
    const DeviceInfo_tag b = Module(2, "10.0.0.12");
    DeviceInfo_tag bOnA = b;
    bOnA.ip = a.ip;
    Watch watch;
    watch.Cycle({{0, a}, {1, b}, {2, bOnA, "lan2"}});
    const std::vector<WatchEvent> events =
        watch.CycleEvents({{0, a}, {1, bOnA}, {2, bOnA, "lan2"}});
    EXPECT_EQ(Said(events), (Lines{"address-changed " + MacText(2),
                                   "conflict " + MacText(1) + " " + MacText(2)}));
    EXPECT_EQ(events[1].interface, "lan1");
    EXPECT_EQ(events[1].ip, "10.0.0.11");
    EXPECT_EQ(watch.Rules().ConflictCount(), 2u);
    EXPECT_EQ(watch.Cycle({{0, a}, {1, bOnA}, {2, bOnA, "lan2"}}), Lines{});
    DeviceInfo_tag dhcp = bOnA;
    dhcp.ipMode = 0;
    EXPECT_EQ(watch.Cycle({{0, a}, {1, dhcp}, {2, bOnA, "lan2"}}),
              (Lines{"address-changed " + MacText(2),
                     "conflict-cleared " + MacText(1) + " " + MacText(2)}));
    EXPECT_EQ(watch.Rules().ConflictCount(), 0u);
}

TEST(PlantWatch, APlanSaysDriftPerFieldMissingAndUnplannedOnce) {
    const DeviceInfo_tag a = Module(1, "10.0.0.11", "Press_1");
    const DeviceInfo_tag b = Module(2, "10.0.0.12", "Press_2");
    const DeviceInfo_tag c = Module(3, "10.0.0.13", "Press_3");
    const DeviceInfo_tag stranger = Module(9, "10.0.0.99");
    DeviceInfo_tag aMoved = a;
    aMoved.ip = Ip("10.0.0.77");
    Watch watch(2, std::vector<PlantRow>{RowOf(a, 2), RowOf(b, 3), RowOf(c, 4, "lan1")});
    const std::vector<WatchEvent> first =
        watch.CycleEvents({{0, aMoved}, {1, b}, {2, stranger}, {3, c, "lan2"}});
    EXPECT_EQ(Said(first),
              (Lines{"appeared " + MacText(1), "drift " + MacText(1) + " ip 10.0.0.11->10.0.0.77",
                     "appeared " + MacText(2), "appeared " + MacText(9), "unplanned " + MacText(9),
                     // c is planned on lan1: on lan2 it is another module
                     "appeared " + MacText(3), "unplanned " + MacText(3)}));
    // c's row, never heard on lan1, is missing once it has missed K cycles; so is b once it is
    // silent.
    EXPECT_EQ(watch.Cycle({{0, aMoved}}), (Lines{"missing " + MacText(3)}));
    EXPECT_EQ(watch.Cycle({{0, aMoved}}), (Lines{"silent " + MacText(2), "silent " + MacText(9),
                                                 "silent " + MacText(3), "missing " + MacText(2)}));
    EXPECT_EQ(watch.Cycle({{0, aMoved}}), Lines{});
    // Back to plan and back again: the drift is said anew.
    EXPECT_EQ(watch.Cycle({{0, a}, {1, b}}),
              (Lines{"address-changed " + MacText(1), "returned " + MacText(2)}));
    EXPECT_EQ(watch.Cycle({{0, aMoved}, {1, b}}),
              (Lines{"address-changed " + MacText(1),
                     "drift " + MacText(1) + " ip 10.0.0.11->10.0.0.77"}));
}

TEST(PlantWatch, ModulesForTheMetricsHoldUpDriftAndPlannedModulesNeverHeard) {
    const DeviceInfo_tag a = Module(1, "10.0.0.11", "Press_1");
    const DeviceInfo_tag b = Module(2, "10.0.0.12", "Press_2");
    DeviceInfo_tag aRenamed = a;
    aRenamed.name[0] = 'Q';
    Watch watch(1, std::vector<PlantRow>{RowOf(a, 2), RowOf(b, 3, "lan1")});
    watch.Cycle({{0, aRenamed}});
    std::vector<std::string> seen;
    watch.Rules().ForEachModule([&](const CPlantWatch::Module& module) {
        std::string line = FormatMac(*module.mac) + (module.up ? " up" : " down") +
                           (module.device ? " heard" : " never") + " " + *module.interface;
        for (const PlantChange& change : *module.drift) {
            line += std::string(" ") + PlantFieldKey(change.field);
        }
        seen.push_back(line);
    });
    EXPECT_EQ(seen, (Lines{MacText(1) + " up heard lan1 name", MacText(2) + " down never lan1"}));
}

}  // namespace
