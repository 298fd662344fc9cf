#include "tools/devsim/command_handler.h"

#include <gtest/gtest.h>

#include <cstring>

#include "protocol/codec/commands.h"
#include "protocol/codec/device_info_text.h"

namespace {

uint32_t Ip(const char* text) {
    uint32_t address = 0;
    EXPECT_TRUE(ParseIp(text, address));
    return address;
}

class CommandHandler : public ::testing::Test {
protected:
    template <size_t N>
    DatagramOutcome Handle(std::array<uint8_t, N> datagram) {
        return HandleDatagram(m_plant, datagram, datagram.size(), "10.77.1.1:40000");
    }

    // A record as the settings dialog builds it: fixed address and a new name.
    DeviceInfo_tag FixedAddressFor(size_t module, const char* name) const {
        DeviceInfo_tag record = m_plant.Modules()[module];
        record.ipMode = 1;
        record.ip = Ip("192.168.1.200");
        record.mask = Ip("255.255.255.0");
        record.gateway = Ip("192.168.1.1");
        record.name.fill(0);
        std::memcpy(record.name.data(), name, std::strlen(name));
        return record;
    }

    ModulePlant m_plant{4, 11};
};

TEST_F(CommandHandler, AScanIsAnsweredAndLogged) {
    const DatagramOutcome outcome = Handle(EncodeScanRequest(SystemRandom));
    EXPECT_TRUE(outcome.answerScan);
    EXPECT_TRUE(outcome.updates.empty());
    EXPECT_EQ(outcome.log.Finish(), "{\"event\":\"scan\",\"from\":\"10.77.1.1:40000\"}\n");
}

TEST_F(CommandHandler, SetNetworkChangesOnlyTheModuleWithItsMac) {
    const auto before = m_plant.Modules();
    const DatagramOutcome outcome =
        Handle(EncodeSetNetwork(FixedAddressFor(2, "Line_3"), SystemRandom));
    EXPECT_FALSE(outcome.answerScan);

    const DeviceInfo_tag& changed = m_plant.Modules()[2];
    EXPECT_EQ(changed.ipMode, 1);
    EXPECT_EQ(FormatIp(changed.ip), "192.168.1.200");
    EXPECT_EQ(FormatIp(changed.mask), "255.255.255.0");
    EXPECT_EQ(FormatIp(changed.gateway), "192.168.1.1");
    EXPECT_EQ(TextField(changed.name), "Line_3");
    EXPECT_EQ(changed.name[16], 0);
    EXPECT_EQ(changed.version, before[2].version);
    EXPECT_EQ(changed.extInfo, before[2].extInfo);
    for (size_t other : {0, 1, 3}) {
        EXPECT_EQ(m_plant.Modules()[other], before[other]);
    }
    EXPECT_EQ(outcome.log.Finish(),
              "{\"event\":\"set-network\",\"from\":\"10.77.1.1:40000\",\"mac\":\"" +
                  FormatMac(changed.mac) +
                  "\",\"ipMode\":1,\"ip\":\"192.168.1.200\",\"mask\":\"255.255.255.0\","
                  "\"gateway\":\"192.168.1.1\",\"name\":\"Line_3\",\"applied\":true}\n");
}

TEST_F(CommandHandler, AModuleThatIgnoresSetNetworkLogsItAndKeepsItsSettings) {
    const auto before = m_plant.Modules();
    FaultSet faults;
    faults.ignoreSetNetwork = true;
    auto datagram = EncodeSetNetwork(FixedAddressFor(2, "Line_3"), SystemRandom);
    const DatagramOutcome outcome =
        HandleDatagram(m_plant, datagram, datagram.size(), "10.77.1.1:40000", faults);
    EXPECT_EQ(m_plant.Modules(), before);
    EXPECT_TRUE(outcome.log.Finish().ends_with("\"name\":\"Line_3\",\"applied\":false}\n"));
}

TEST_F(CommandHandler, SetNetworkToDhcpReportsTheModulesLease) {
    const DeviceInfo_tag original = m_plant.Modules()[1];
    Handle(EncodeSetNetwork(FixedAddressFor(1, "A"), SystemRandom));
    DeviceInfo_tag dhcp = FixedAddressFor(1, "B");
    dhcp.ipMode = 0;
    dhcp.ip = dhcp.mask = dhcp.gateway = 0;  // what the dialog sends for DHCP
    Handle(EncodeSetNetwork(dhcp, SystemRandom));

    const DeviceInfo_tag& module = m_plant.Modules()[1];
    EXPECT_EQ(module.ipMode, 0);
    EXPECT_EQ(module.ip, original.ip);
    EXPECT_EQ(module.mask, original.mask);
    EXPECT_EQ(module.gateway, original.gateway);
    EXPECT_EQ(TextField(module.name), "B");
}

TEST_F(CommandHandler, ASixteenByteNameIsTakenWhole) {
    Handle(EncodeSetNetwork(FixedAddressFor(0, "ABCDEFGHIJKLMNOP"), SystemRandom));
    EXPECT_EQ(TextField(m_plant.Modules()[0].name), "ABCDEFGHIJKLMNOP");
}

TEST_F(CommandHandler, SetNetworkForAnotherMacChangesNothing) {
    const auto before = m_plant.Modules();
    DeviceInfo_tag stranger = FixedAddressFor(0, "X");
    stranger.mac = {0x02, 0, 0, 0x99, 0x99, 0x99};
    const DatagramOutcome outcome = Handle(EncodeSetNetwork(stranger, SystemRandom));
    EXPECT_EQ(m_plant.Modules(), before);
    EXPECT_NE(outcome.log.Finish().find("\"applied\":false"), std::string::npos);
}

TEST_F(CommandHandler, InvalidDatagramsAreLoggedWithTheirSize) {
    auto corrupted = EncodeScanRequest(SystemRandom);
    corrupted[7] ^= 0x40;
    EXPECT_EQ(Handle(corrupted).log.Finish(),
              "{\"event\":\"invalid\",\"from\":\"10.77.1.1:40000\",\"bytes\":12}\n");

    auto scan = EncodeScanRequest(SystemRandom);
    const DatagramOutcome truncated = HandleDatagram(m_plant, scan, 5000, "10.77.1.1:40000");
    EXPECT_FALSE(truncated.answerScan) << "a datagram larger than the buffer is not a command";
    EXPECT_NE(truncated.log.Finish().find("\"bytes\":5000"), std::string::npos);

    const auto before = m_plant.Modules();
    auto shortSetNetwork = EncodeSetNetwork(FixedAddressFor(0, "X"), SystemRandom);
    HandleDatagram(m_plant, std::span<uint8_t>(shortSetNetwork).first(46), 46, "x");
    EXPECT_EQ(m_plant.Modules(), before);
}

TEST_F(CommandHandler, UpdateOneStartsItsModuleOnceAndKeepsTheVersion) {
    const DeviceInfo_tag record = m_plant.Modules()[3];
    const DatagramOutcome first = Handle(EncodeUpdateOne(record, 40123, SystemRandom));
    EXPECT_EQ(first.updates, std::vector<size_t>{3});
    EXPECT_EQ(first.servicePort, 40123);
    EXPECT_TRUE(m_plant.Updating(3));

    const DatagramOutcome again = Handle(EncodeUpdateOne(record, 40123, SystemRandom));
    EXPECT_TRUE(again.updates.empty()) << "a module busy fetching does not start over";
    EXPECT_NE(again.log.Finish().find("\"started\":false"), std::string::npos);

    m_plant.EndUpdate(3, true);
    EXPECT_FALSE(m_plant.Updating(3));
    EXPECT_EQ(m_plant.Modules()[3].version, record.version);
}

TEST_F(CommandHandler, UpdateAllStartsEveryIdleModuleAndTheVersionFollowsSuccess) {
    Handle(EncodeUpdateOne(m_plant.Modules()[0], 50000, SystemRandom));
    const std::array<uint8_t, 3> version{4, 5, 6};
    const std::string model = "VM100";
    const DatagramOutcome outcome = Handle(EncodeUpdateAll(
        50001, version, {reinterpret_cast<const uint8_t*>(model.data()), model.size()},
        SystemRandom));
    EXPECT_EQ(outcome.updates, (std::vector<size_t>{1, 2, 3}));
    EXPECT_EQ(outcome.servicePort, 50001);
    EXPECT_NE(outcome.log.Finish().find("\"version\":\"4.5.6\",\"model\":\"VM100\",\"started\":3"),
              std::string::npos);

    const auto oldVersion = m_plant.Modules()[2].version;
    m_plant.EndUpdate(1, true);
    m_plant.EndUpdate(2, false);
    EXPECT_EQ(m_plant.Modules()[1].version, version);
    EXPECT_EQ(m_plant.Modules()[2].version, oldVersion) << "a failed fetch changes nothing";
}

std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::array<uint8_t, 17> ModelField(std::string_view text) {
    std::array<uint8_t, 17> model{};
    std::copy(text.begin(), text.end(), model.begin());
    return model;
}

// Modules given a model check update-all's as real modules do: only the bytes up to the first
// zero count, and a command that names no model fits every module.
TEST(ModelCheckingPlant, UpdateAllForAnotherModelIsSkipped) {
    struct Case {
        std::string_view commandModel;
        size_t started;
    };
    const Case cases[] = {{"VM100", 2}, {"VM200", 0}, {"VM1000", 0}, {"VM10", 0}, {"", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.commandModel));
        ModulePlant plant(2, 5, {.ip = {}, .model = ModelField("VM100"), .bootVersion = {}});
        auto datagram = EncodeUpdateAll(50001, {}, Bytes(c.commandModel), SystemRandom);
        const DatagramOutcome outcome =
            HandleDatagram(plant, datagram, datagram.size(), "10.77.1.1:40000");
        EXPECT_EQ(outcome.updates.size(), c.started);
        EXPECT_NE(outcome.log.Finish().find("\"otherModel\":" + std::to_string(2 - c.started)),
                  std::string::npos);
    }
}

TEST(ModelCheckingPlant, OverridesGiveEveryModuleTheSameAddressAndModel) {
    const uint32_t shared = 0xFE01A8C0;  // 192.168.1.254
    const ModulePlant plant(3, 5, {.ip = shared, .model = ModelField("VM200"), .bootVersion = {}});
    for (const DeviceInfo_tag& module : plant.Modules()) {
        EXPECT_EQ(module.ip, shared);
        EXPECT_EQ(module.model, ModelField("VM200"));
    }
    EXPECT_NE(plant.Modules()[0].mac, plant.Modules()[1].mac);
}

}  // namespace
