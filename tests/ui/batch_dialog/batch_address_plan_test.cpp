#include <gtest/gtest.h>

#include <cstring>

#include "protocol/module_name_rules.h"
#include "ui/batch_address_plan.h"

namespace {

constexpr uint32_t kMask24 = 0xFFFFFF00;

BatchAddressRequest Fixed(uint32_t first, uint32_t mask = kMask24) {
    BatchAddressRequest request;
    request.firstIp = first;
    request.mask = mask;
    request.gateway = (first & mask) + 1;  // the subnet's first host
    return request;
}

std::vector<std::string> Names(size_t count) {
    return std::vector<std::string>(count, "Dev");
}

struct RangeCase {
    const char* what;
    uint32_t first;
    uint32_t mask;
    size_t modules;
    bool refused;
};

const RangeCase kRanges[] = {
    {"five inside a /24", 0xC0A8010A, kMask24, 5, false},
    {"up to the last host", 0xC0A801FA, kMask24, 5, false},
    {"would reach the broadcast address", 0xC0A801FB, kMask24, 5, true},
    {"would leave the subnet", 0xC0A801FD, kMask24, 5, true},
    {"starts on the network address", 0xC0A80100, kMask24, 2, true},
    {"a /30 holds two hosts", 0x0A000001, 0xFFFFFFFC, 2, false},
    {"a /30 holds no third", 0x0A000001, 0xFFFFFFFC, 3, true},
    {"a mask with a hole", 0x0A000001, 0xFF00FF00, 1, true},
    {"no mask", 0x0A000001, 0, 1, true},
    {"past the last address of all", 0xFFFFFFFE, kMask24, 3, true},
};

TEST(BatchAddressPlan, HandsOutConsecutiveHostAddressesOfOneSubnet) {
    for (const RangeCase& range : kRanges) {
        const BatchAddressPlan plan =
            PlanBatchAddresses(Fixed(range.first, range.mask), Names(range.modules));
        EXPECT_EQ(!plan.fault.empty(), range.refused) << range.what << ": " << plan.fault;
        if (!range.refused) {
            ASSERT_EQ(plan.assignments.size(), range.modules) << range.what;
            for (size_t i = 0; i < range.modules; ++i) {
                EXPECT_EQ(plan.assignments[i].ip, range.first + i) << range.what;
            }
        } else {
            EXPECT_TRUE(plan.assignments.empty()) << range.what;
        }
    }
}

TEST(BatchAddressPlan, RefusalsSayWhy) {
    EXPECT_NE(PlanBatchAddresses(Fixed(0xC0A801FD), Names(5)).fault.find("超出了子网 192.168.1.0"),
              std::string::npos);
    EXPECT_NE(PlanBatchAddresses(Fixed(0xC0A80100), Names(1)).fault.find("网络地址 192.168.1.0"),
              std::string::npos);
}

TEST(BatchAddressPlan, AGatewayOutsideTheNewSubnetIsRefused) {
    struct GatewayCase {
        uint32_t gateway;
        bool refused;
    };
    const GatewayCase cases[] = {
        {0x0A6F0001, true},               // 10.111.0.1 for 192.168.10.50/24
        {0xC0A80B01, true},               // the next subnet's first host
        {0xC0A80A01, false},              // its own first host
        {0xC0A80AFE, false}, {0, false},  // none
    };
    for (const GatewayCase& gateway : cases) {
        BatchAddressRequest request = Fixed(0xC0A80A32);
        request.gateway = gateway.gateway;
        const BatchAddressPlan plan = PlanBatchAddresses(request, Names(3));
        EXPECT_EQ(!plan.fault.empty(), gateway.refused) << std::hex << gateway.gateway;
        EXPECT_EQ(plan.assignments.empty(), gateway.refused);
    }
    BatchAddressRequest request = Fixed(0xC0A80A32);
    request.gateway = 0x0A6F0001;
    EXPECT_EQ(PlanBatchAddresses(request, Names(1)).fault,
              "默认网关 10.111.0.1 不在子网 192.168.10.0（子网掩码 255.255.255.0）内");
    request.dhcp = true;
    EXPECT_TRUE(PlanBatchAddresses(request, Names(1)).fault.empty()) << "DHCP sends no gateway";
}

TEST(BatchAddressPlan, DhcpHandsOutNoAddressAndNeedsNoRange) {
    BatchAddressRequest request = Fixed(0, 0);
    request.dhcp = true;
    const BatchAddressPlan plan = PlanBatchAddresses(request, Names(3));
    ASSERT_TRUE(plan.fault.empty()) << plan.fault;
    for (const BatchAssignment& assignment : plan.assignments) {
        EXPECT_EQ(assignment.ip, 0u);
    }
}

struct NameCase {
    const char* pattern;
    uint32_t first;
    std::vector<std::string> expected;  // empty: refused
    ModuleNameFault fault;
};

TEST(BatchAddressPlan, NamesComeFromThePatternOrStayAsTheyWere) {
    const NameCase cases[] = {
        {"Press_{n}", 1, {"Press_1", "Press_2", "Press_3"}, ModuleNameFault::kNone},
        {"L{n}_{n}", 9, {"L9_9", "L10_10", "L11_11"}, ModuleNameFault::kNone},
        {"", 1, {"Dev", "Dev", "Dev"}, ModuleNameFault::kNone},
        {"Press-{n}", 1, {}, ModuleNameFault::kIllegalCharacter},
        {"ABCDEFGHIJKLMNO{n}", 9, {}, ModuleNameFault::kTooLong},  // the 16th and 17th characters
    };
    for (const NameCase& names : cases) {
        BatchAddressRequest request = Fixed(0xC0A8010A);
        request.nameTemplate = names.pattern;
        request.firstNumber = names.first;
        const BatchAddressPlan plan = PlanBatchAddresses(request, Names(3));
        EXPECT_EQ(plan.fault, ModuleNameFaultMessage(names.fault)) << names.pattern;
        std::vector<std::string> got;
        for (const BatchAssignment& assignment : plan.assignments) {
            got.push_back(assignment.name);
        }
        EXPECT_EQ(got, names.expected) << names.pattern;
    }
}

TEST(BatchAddressPlan, AReceivedNameThatBreaksTheRulesIsRefusedWhenKept) {
    const BatchAddressPlan plan = PlanBatchAddresses(Fixed(0xC0A8010A), {"Good", "DEV-01"});
    EXPECT_EQ(plan.fault, ModuleNameFaultMessage(ModuleNameFault::kIllegalCharacter));
}

TEST(BatchAddressPlan, TheRecordSentKeepsEverythingButModeAddressesAndName) {
    DeviceInfo_tag device;
    device.mac = {1, 2, 3, 4, 5, 6};
    device.extInfo[3] = 7;
    device.name.fill('x');
    device.name[16] = 0;
    BatchAddressRequest request = Fixed(0xC0A8010A);
    const DeviceInfo_tag record = SetNetworkRecord(device, request, {0xC0A8010B, "Press_2"});
    EXPECT_EQ(record.mac, device.mac);
    EXPECT_EQ(record.extInfo, device.extInfo);
    EXPECT_EQ(record.ipMode, 1);
    const uint8_t ip[4] = {192, 168, 1, 11};
    EXPECT_EQ(std::memcmp(&record.ip, ip, 4), 0) << "first octet in the first byte";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.name.data())), "Press_2");
    request.dhcp = true;
    const DeviceInfo_tag dhcp = SetNetworkRecord(device, request, {0, "A"});
    EXPECT_EQ(dhcp.ipMode, 0);
    EXPECT_EQ(dhcp.ip | dhcp.mask | dhcp.gateway, 0u);
}

}  // namespace
